// No output depends on the locale: with a locale whose decimal point is a
// comma set for C and for C++, as a program that embeds the reader may set
// it, the text report, the JSON record and the CSV row of every test file
// (the bundled examples, a file of each kind, random builder-made reports)
// are the bytes they are in the "C" locale.
//
// The same holds for the system's error texts of a file that cannot be
// opened or read: they are the "C" locale's, whatever language the locale's
// messages are in.
//
// The locale is de_DE.UTF-8 (German_Germany.1252 on Windows). A system that
// lacks it gets it from localedef, which needs the locale sources and the
// right to write the system's locale archive; without them the test fails
// and says so.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/machine_output_support.hpp"
#include "pitwise/pitwise.hpp"

namespace pitwise {
namespace {

using testing::Bytes;

struct Outputs {
    std::string text, utf8_text, json, csv;
};

Outputs outputs_of(const std::vector<std::pair<std::string, Bytes>>& files) {
    RunContext context;
    StringSink text, utf8_text, json, csv;
    write_csv_header(csv);
    for (const auto& [name, bytes] : files) {
        const FileFacts facts = read_facts(ByteView(bytes.data(), bytes.size()), ReadOptions{}, context);
        write_text_report(facts, name, text, TextOptions{});
        write_text_report(facts, name, utf8_text, TextOptions{true, true});
        write_json_record(json, name, facts);
        write_csv_row(csv, name, facts);
    }
    return {text.take(), utf8_text.take(), json.take(), csv.take()};
}

Bytes example(const std::string& name) {
    Bytes bytes;
    std::FILE* in = std::fopen(testing::source_file("examples/" + name).c_str(), "rb");
    EXPECT_NE(in, nullptr) << name;
    if (in == nullptr) return bytes;
    for (int c; (c = std::fgetc(in)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
    std::fclose(in);
    return bytes;
}

std::vector<std::pair<std::string, Bytes>> test_files() {
    std::vector<std::pair<std::string, Bytes>> files;
    for (const char* name : {"hotlap-100.gp3", "hotlap-113.gp3", "qualifying-113.gp3", "race-100.gp3"}) {
        files.emplace_back(name, example(name));
    }
    int n = 0;
    for (const testing::MachineOutputCase& c : testing::machine_output_cases()) {
        if (c.exists && c.options.empty()) files.emplace_back("case" + std::to_string(n++) + ".gp3", c.file);
    }
    for (auto& file : testing::random_report_files(4711, 30)) files.push_back(std::move(file));
    return files;
}

#if defined(_WIN32)
constexpr const char* kCommaLocale = "German_Germany.1252";

// MinGW's C++ library knows no named locales: a comma for the decimal point
// is put into the classic one.
struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};
std::locale comma_locale() { return std::locale(std::locale::classic(), new CommaPoint); }
#else
constexpr const char* kCommaLocale = "de_DE.UTF-8";
std::locale comma_locale() { return std::locale(kCommaLocale); }
#endif

// Sets the locale with a decimal comma for C and C++, and "C" again when it
// goes.
class CommaLocale {
public:
    CommaLocale() {
#if !defined(_WIN32)
        // Made before the first try: the C library remembers a locale it did not find.
        const int status = std::system("locale -a 2>/dev/null | grep -qiE '^de_DE[.]utf-?8$' || "
                                       "localedef --no-archive -i de_DE -f UTF-8 de_DE.UTF-8");
        if (status != 0) {
            fault_ = "the locale de_DE.UTF-8 is missing, and `localedef --no-archive -i de_DE -f UTF-8 de_DE.UTF-8` "
                     "gave status " + std::to_string(status) + " (it needs the package locales and root)";
        }
#endif
        if (std::setlocale(LC_ALL, kCommaLocale) == nullptr) {
            if (fault_.empty()) fault_ = std::string("the system has no locale ") + kCommaLocale;
            return;
        }
        std::locale::global(comma_locale());
        set_ = true;
    }
    ~CommaLocale() {
        std::setlocale(LC_ALL, "C");
        std::locale::global(std::locale::classic());
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool set() const { return set_; }
    const std::string& fault() const { return fault_; }

private:
    bool set_ = false;
    std::string fault_;
};

TEST(Locale, ADecimalCommaChangesNoByteOfAnyOutput) {
    const std::vector<std::pair<std::string, Bytes>> files = test_files();
    const Outputs in_c = outputs_of(files);
    // The outputs hold decimals for the locale to change: frame rates, weights, balances.
    for (const std::string* out : {&in_c.text, &in_c.json, &in_c.csv}) {
        EXPECT_NE(out->find("25.6"), std::string::npos);
        EXPECT_NE(out->find("53.5"), std::string::npos);
    }

    const CommaLocale locale;
    ASSERT_TRUE(locale.set()) << locale.fault();
    // The locale is in force, for C and for C++.
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 2.5);
    ASSERT_STREQ(text, "2,5");
    std::ostringstream stream;
    stream << 2.5 << ' ' << 1234567;
    ASSERT_EQ(stream.str(), "2,5 1.234.567");

    const Outputs in_comma = outputs_of(files);
    EXPECT_EQ(in_comma.text, in_c.text);
    EXPECT_EQ(in_comma.utf8_text, in_c.utf8_text);
    EXPECT_EQ(in_comma.json, in_c.json);
    EXPECT_EQ(in_comma.csv, in_c.csv);
}

// The text report, JSON record and CSV row of files refused with a system
// error number.
Outputs refusal_outputs() {
    StringSink text, json, csv;
    for (const auto& [kind, error_number] : {std::pair{RefusalKind::cannot_open, ENOENT},
                                             std::pair{RefusalKind::cannot_read, EACCES}}) {
        FileFacts facts;
        Refusal refusal;
        refusal.kind = kind;
        refusal.error_number = error_number;
        facts.outcome = refusal;
        write_text_report(facts, "f.gp3", text, TextOptions{});
        write_json_record(json, "f.gp3", facts);
        write_csv_row(csv, "f.gp3", facts);
    }
    return {text.take(), {}, json.take(), csv.take()};
}

TEST(Locale, SystemErrorsAreWordedAsInTheCLocale) {
    const std::string no_file = std::strerror(ENOENT);
    const Outputs in_c = refusal_outputs();
    EXPECT_EQ(in_c.text, "*** could not open file 'f.gp3': " + no_file + "\n*** could not read file 'f.gp3': " +
                             std::strerror(EACCES) + "\n");

    const CommaLocale locale;
    ASSERT_TRUE(locale.set()) << locale.fault();
#if !defined(_WIN32)
    // The C library's messages are in German here (Debian's libc-l10n), as
    // strerror shows: a text taken by strerror would differ.
    EXPECT_NE(std::string(std::strerror(ENOENT)), no_file);
#endif
    const Outputs in_german = refusal_outputs();
    EXPECT_EQ(in_german.text, in_c.text);
    EXPECT_EQ(in_german.json, in_c.json);
    EXPECT_EQ(in_german.csv, in_c.csv);
}

}  // namespace
}  // namespace pitwise
