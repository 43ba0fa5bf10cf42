// One encoding per text report when the output is redirected: a file name
// whose characters all lie in ISO 8859-1 is written in it, as the game's
// texts are; a name beyond it stays UTF-8, and with --utf8 every name is
// UTF-8, as the game's texts then are. The records (JSON, CSV) and the
// board keep UTF-8 names. Each case starts the tool with a UTF-16 command
// line in a folder of example copies and compares its whole output with the
// example's report under an ASCII name.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/text_encoding.hpp"
#include "support/run_tool.hpp"
#include "support/windows_command.hpp"

namespace pitwise::testing {
namespace {

namespace fs = std::filesystem;

// The saved game of race-100.gp3 stores the track name "N\xFCrburgring".
constexpr const char* kExample = "race-100.gp3";

const std::vector<std::wstring> kCopies = {
    L"Été.gp3", L"ÿ_end.gp3", L"Ā_beyond.gp3", L"Трасса.gp3", L"Ménage_Łódź.gp3",
};

class OneEncoding : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(dir_.path());
        for (const std::wstring& name : kCopies) {
            fs::copy_file(fs::path(PITWISE_EXAMPLES_DIR) / kExample, folder_ / name);
        }
    }

    std::string banner() const { return run_tool(PITWISE_BINARY, {"-z0"}, dir_.path()).out; }

    // The report of the example after its header line, with `options`.
    static std::string report_of(const std::vector<std::string>& options) {
        const std::string name = std::string(PITWISE_EXAMPLES_DIR) + "/" + kExample;
        std::vector<std::string> arguments = options;
        arguments.push_back(name);
        const ToolRun run = run_tool(PITWISE_BINARY, arguments);
        const std::string header = "\n*** " + name + ":\n";
        const std::size_t at = run.out.find(header);
        return at == std::string::npos ? "(no header line for " + name + ")" : run.out.substr(at + header.size());
    }

    ToolRun run(const std::vector<std::wstring>& arguments) const {
        const std::wstring program = fs::absolute(PITWISE_BINARY).wstring();
        return run_wide_command_line(wide_command_line(program, arguments), folder_.wstring());
    }

    ScratchDir dir_;
    fs::path folder_;
};

struct NameCase {
    const char* what;
    std::vector<std::wstring> typed;
    std::string shown;  // the name as the header line is to show it, in bytes
    bool utf8_option;   // --utf8 given (first on the line)
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.what; }

const NameCase kNameCases[] = {
    {"Latin1Letters", {L"Été.gp3"}, "\xC9t\xE9.gp3", false},
    {"LastLatin1Character", {L"ÿ_end.gp3"}, "\xFF_end.gp3", false},
    {"FirstCharacterBeyond", {L"Ā_beyond.gp3"}, "\xC4\x80_beyond.gp3", false},
    {"Cyrillic", {L"Трасса.gp3"}, "\xD0\xA2\xD1\x80\xD0\xB0\xD1\x81\xD1\x81\xD0\xB0.gp3", false},
    // One character beyond keeps the whole name in UTF-8, its é included.
    {"MixedName", {L"Ménage_Łódź.gp3"}, "M\xC3\xA9nage_\xC5\x81\xC3\xB3" "d\xC5\xBA.gp3", false},
    {"FromAPattern", {L"É*"}, "\xC9t\xE9.gp3", false},
    {"Utf8OptionKeepsUtf8", {L"--utf8", L"Été.gp3"}, "\xC3\x89t\xC3\xA9.gp3", true},
};

class NamesInOneEncoding : public OneEncoding, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NamesInOneEncoding, HeaderLineTakesTheReportsEncoding) {
    const NameCase& c = GetParam();
    const std::vector<std::string> options =
        c.utf8_option ? std::vector<std::string>{"--utf8"} : std::vector<std::string>{};
    const ToolRun result = run(c.typed);
    EXPECT_EQ(result.out, banner() + "\n*** " + c.shown + ":\n" + report_of(options));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, NamesInOneEncoding, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.what; });

// The name in a refusal is written as in its header line.
TEST_F(OneEncoding, RefusalQuotesTheNameInTheSameEncoding) {
    const struct {
        std::vector<std::wstring> typed;
        std::string shown;
    } cases[] = {
        {{L"Où.gp3"}, "O\xF9.gp3"},
        {{L"--utf8", L"Où.gp3"}, "O\xC3\xB9.gp3"},
        {{L"Нет.gp3"}, "\xD0\x9D\xD0\xB5\xD1\x82.gp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const ToolRun result = run(c.typed);
        EXPECT_EQ(result.out, banner() + "\n*** " + c.shown + ":\n*** could not open file '" + c.shown +
                                  "': No such file or directory\n");
        EXPECT_EQ(result.status, 0);
    }
}

// The records and the board are UTF-8 throughout: the name stays UTF-8.
TEST_F(OneEncoding, RecordsAndTheBoardKeepUtf8Names) {
    const std::string utf8 = "\xC3\x89t\xC3\xA9.gp3";
    const struct {
        std::wstring option;
        std::string piece;  // of the output, with the name in it
    } cases[] = {
        {L"--json", "{\"file\":\"" + utf8 + "\","},
        {L"--csv", "\r\n" + utf8 + ",reported,"},
        {L"--board", "\n" + utf8 + "  Cara Castell  not a hotlap: a saved game\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.piece);
        const ToolRun result = run({c.option, L"Été.gp3"});
        EXPECT_NE(result.out.find(c.piece), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("\xC9t\xE9"), std::string::npos) << result.out;
    }
}

TEST(Utf8ToLatin1, GivesIso88591WhenEveryCharacterFits) {
    const struct {
        std::string utf8;
        std::optional<std::string> latin1;
    } cases[] = {
        {"", std::string()},
        {"plain.gp3", std::string("plain.gp3")},
        {"\xC3\x89t\xC3\xA9", std::string("\xC9t\xE9")},
        {"\xC2\x80\xC3\xBF", std::string("\x80\xFF")},  // the first and the last character past ASCII
        {"a\xC4\x80", std::nullopt},                    // U+0100
        {"\xE2\x82\xAC", std::nullopt},                 // the euro sign: in Windows-1252, not ISO 8859-1
        {"\xF0\x9F\x8F\x81", std::nullopt},             // past the BMP
        {"\xE9t\xE9", std::nullopt},                    // ISO 8859-1 already: not UTF-8
        {"\xC3", std::nullopt},                         // cut short
        {"\xC1\x81", std::nullopt},                     // an overlong "A"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(utf8_to_latin1(c.utf8), c.latin1);
    }
}

}  // namespace
}  // namespace pitwise::testing
