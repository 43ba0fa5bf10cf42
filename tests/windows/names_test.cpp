// File names in any script on the Windows command line: read as UTF-16,
// expanded with the wide directory listing, printed in UTF-8 when the output
// is redirected, and opened by their UTF-16 names. Each case starts the tool
// with a UTF-16 command line in a folder of example copies and compares its
// whole output with what the same examples give under plain ASCII names.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/run_tool.hpp"
#include "support/windows_command.hpp"

namespace pitwise::testing {
namespace {

namespace fs = std::filesystem;

struct NamedCopy {
    std::wstring name;    // as the file system holds it
    std::string utf8;     // as the header line is to show it
    const char* example;  // the example it is a copy of
};

const std::vector<NamedCopy> kCopies = {
    {L"日本語のラップ.gp3", "日本語のラップ.gp3", "hotlap-113.gp3"},
    {L"Трасса.gp3", "Трасса.gp3", "race-100.gp3"},
    {L"Łódź_sezon.gp3", "Łódź_sezon.gp3", "qualifying-113.gp3"},
    {L"трассы\\Трасса.gp3", "трассы\\Трасса.gp3", "race-100.gp3"},  // in a folder with a Cyrillic name
};

std::wstring program() { return fs::absolute(PITWISE_BINARY).wstring(); }

// The folder of copies, and the banner and the report of each example as the
// tool prints them under an ASCII name (the part after the header line).
class WideNames : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(dir_.path());
        fs::create_directory(folder_ / L"трассы");
        for (const NamedCopy& copy : kCopies) fs::copy_file(fs::path(PITWISE_EXAMPLES_DIR) / copy.example, folder_ / copy.name);
    }

    std::string banner() const {
        const ToolRun run = run_tool(PITWISE_BINARY, {"-z0"}, dir_.path());
        return run.out;
    }

    static std::string report_of(const std::string& example) {
        const std::string name = std::string(PITWISE_EXAMPLES_DIR) + "/" + example;
        const ToolRun run = run_tool(PITWISE_BINARY, {name});
        const std::string header = "\n*** " + name + ":\n";
        const std::size_t at = run.out.find(header);
        return at == std::string::npos ? "(no header line for " + name + ")" : run.out.substr(at + header.size());
    }

    ToolRun run(const std::vector<std::wstring>& arguments) const {
        return run_wide_command_line(wide_command_line(program(), arguments), folder_.wstring());
    }

    ScratchDir dir_;
    fs::path folder_;
};

struct NamesCase {
    const char* what;
    std::vector<std::wstring> typed;
    std::vector<std::size_t> copies;  // indexes into kCopies, in the order the tool reads them
};

// Patterns sort by UTF-16 code unit: Ł (U+0141) before Т (U+0422) before 日 (U+65E5).
const NamesCase kNamesCases[] = {
    {"GivenDirectly", {L"日本語のラップ.gp3", L"Трасса.gp3", L"Łódź_sezon.gp3"}, {0, 1, 2}},
    {"GivenInQuotes", {L"\"Łódź_sezon.gp3\""}, {2}},
    {"StarPattern", {L"*.gp3"}, {2, 1, 0}},
    {"PatternWithAsciiTail", {L"*_sezon.gp3"}, {2}},
    {"QuestionMarkIsOneCharacter", {L"??????.gp3"}, {1}},
    {"PatternWithNonAsciiStart", {L"日本*"}, {0}},
    {"PatternInACyrillicFolder", {L"трассы\\*.gp3"}, {3}},
};

void PrintTo(const NamesCase& c, std::ostream* out) { *out << c.what; }

class NamesInAnyScript : public WideNames, public ::testing::WithParamInterface<NamesCase> {};

TEST_P(NamesInAnyScript, AreReadAndShownInUtf8) {
    const NamesCase& c = GetParam();
    std::string expected = banner();
    for (const std::size_t index : c.copies) {
        expected += "\n*** " + kCopies[index].utf8 + ":\n" + report_of(kCopies[index].example);
    }
    const ToolRun result = run(c.typed);
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, NamesInAnyScript, ::testing::ValuesIn(kNamesCases),
                         [](const ::testing::TestParamInfo<NamesCase>& info) { return info.param.what; });

struct BadNameCase {
    const char* what;
    std::wstring typed;
    std::string shown;   // the name in the header and the message, UTF-8
    std::string reason;  // the system's text for the failure
};

const BadNameCase kBadNameCases[] = {
    // UTF-8 has no form for a lone surrogate: it becomes "?", which no
    // Windows file name holds, so the name fails to open as it did before.
    {"UnpairedSurrogate", L"\xD800.gp3", "?.gp3", "Invalid argument"},
    {"UnpairedSurrogateBesideLetters", L"Трасса\xDC00.gp3", "Трасса?.gp3", "Invalid argument"},
    {"PatternWithNoMatch", L"*.xyz", "*.xyz", "Invalid argument"},
    {"PatternWithNoMatchInAnyScript", L"Нет*.gp3", "Нет*.gp3", "Invalid argument"},
    {"MissingFileInAnyScript", L"Нет.gp3", "Нет.gp3", "No such file or directory"},
    {"Folder", L"трассы", "трассы", "Permission denied"},
};

void PrintTo(const BadNameCase& c, std::ostream* out) { *out << c.what; }

class BadNames : public WideNames, public ::testing::WithParamInterface<BadNameCase> {};

TEST_P(BadNames, GetTheOpenMessage) {
    const BadNameCase& c = GetParam();
    const ToolRun result = run({c.typed, L"Трасса.gp3"});
    // The run goes on with the next file.
    EXPECT_EQ(result.out, banner() + "\n*** " + c.shown + ":\n*** could not open file '" + c.shown + "': " +
                              c.reason + "\n\n*** Трасса.gp3:\n" + report_of("race-100.gp3"));
    EXPECT_EQ(result.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, BadNames, ::testing::ValuesIn(kBadNameCases),
                         [](const ::testing::TestParamInfo<BadNameCase>& info) { return info.param.what; });

// A file another program holds open with no sharing cannot be opened.
TEST_F(WideNames, LockedFileGetsTheOpenMessage) {
    const std::wstring locked = (folder_ / L"Łódź_sezon.gp3").wstring();
    const HANDLE lock = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    const ToolRun result = run({L"Łódź_sezon.gp3"});
    CloseHandle(lock);
    EXPECT_EQ(result.out, banner() + "\n*** Łódź_sezon.gp3:\n*** could not open file 'Łódź_sezon.gp3': Permission denied\n");
    EXPECT_EQ(result.status, 0);
}

// "/?" alone asks for the usage line, as "-?" does; beside a file it is no option.
TEST_F(WideNames, SlashQuestionMarkAloneIsUsage) {
    const ToolRun usage = run_tool(PITWISE_BINARY, {"-?"}, dir_.path());
    ASSERT_NE(usage.out.find("\nUsage: "), std::string::npos);
    EXPECT_EQ(run({L"/?"}).out, usage.out);
    const ToolRun beside = run({L"/?", L"Трасса.gp3"});
    EXPECT_EQ(beside.out.find("Usage: "), std::string::npos);
    EXPECT_NE(beside.out.find("\n*** Трасса.gp3:\n GP3 1.00"), std::string::npos);
}

}  // namespace
}  // namespace pitwise::testing
