// Patterns on the Windows command line, typed into the command interpreter
// (cmd.exe), which leaves "*" and "?" and the double quotes to the tool.
//
// Each case runs the tool through cmd.exe in a folder of example files and
// checks that it worked on the expected argument list: the file header lines
// name those files, and the whole output equals that of a run given the list
// itself (each name passed as written, nothing to expand).
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/run_tool.hpp"
#include "support/windows_command.hpp"

namespace pitwise::testing {
namespace {

// The folder: three reports in mixed case, one file and one sub-folder more.
//   a.gp3  B.gp3  c.GP3  notes.txt  laps\lap1.gp3  laps\Lap2.gp3  laps\lap10.gp3
void fill_folder(const ScratchDir& dir) {
    namespace fs = std::filesystem;
    const fs::path examples = PITWISE_EXAMPLES_DIR;
    const fs::path root = dir.path();
    fs::create_directory(root / "laps");
    const std::vector<std::pair<std::string, std::string>> copies = {
        {"a.gp3", "hotlap-113.gp3"},       {"B.gp3", "qualifying-113.gp3"},  {"c.GP3", "race-100.gp3"},
        {"notes.txt", "hotlap-100.gp3"},   {"laps/lap1.gp3", "hotlap-100.gp3"},
        {"laps/Lap2.gp3", "race-100.gp3"}, {"laps/lap10.gp3", "hotlap-113.gp3"}};
    for (const auto& [name, example] : copies) fs::copy_file(examples / example, root / name);
}

// The names of the file header lines ("\n*** name:\n") in the tool's output.
std::vector<std::string> header_names(const std::string& out) {
    std::vector<std::string> names;
    const std::string start = "\n\n*** ";
    for (std::size_t at = out.find(start); at != std::string::npos; at = out.find(start, at + 1)) {
        const std::size_t end = out.find(":\n", at + start.size());
        if (end == std::string::npos) break;
        names.push_back(out.substr(at + start.size(), end - at - start.size()));
    }
    return names;
}

// The files the tool reads from an argument list: none when usage is asked
// for, otherwise every argument that is not an option.
std::vector<std::string> files_read(const std::vector<std::string>& arguments) {
    std::vector<std::string> files;
    for (const std::string& a : arguments) {
        if (a == "-?" || a == "-h") return {};
        if (a.empty() || a[0] != '-') files.push_back(a);
    }
    return files;
}

struct WildcardCase {
    const char* name;
    std::string typed;                   // after the program name; "%" stands for the folder's drive letter
    std::vector<std::string> arguments;  // what the tool is to work on
};

const std::vector<WildcardCase> kCases = {
    {"CurrentFolder", "*.gp3", {"a.gp3", "B.gp3", "c.GP3"}},  // case-insensitive order and match
    {"SubFolderBackslash", "laps\\*.gp3", {"laps\\lap1.gp3", "laps\\lap10.gp3", "laps\\Lap2.gp3"}},
    {"SubFolderSlash", "laps/*.gp3", {"laps/lap1.gp3", "laps/lap10.gp3", "laps/Lap2.gp3"}},
    {"QuestionMarkIsOneCharacter", "laps\\lap?.gp3", {"laps\\lap1.gp3", "laps\\Lap2.gp3"}},
    {"DriveColon", "%:*.gp3", {"%:a.gp3", "%:B.gp3", "%:c.GP3"}},
    {"StarListsFoldersToo", "*", {"a.gp3", "B.gp3", "c.GP3", "laps", "notes.txt"}},
    {"QuotedPatternIsLeftAlone", "\"*.gp3\"", {"*.gp3"}},
    {"QuotedDirectoryPartStillExpands", "\"laps\"\\lap?.gp3", {"laps\\lap1.gp3", "laps\\Lap2.gp3"}},
    {"NoMatchStaysAsWritten", "*.xyz", {"*.xyz"}},
    {"PatternsKeepTheirPlaces", "c* laps\\lap1.gp3 a*", {"c.GP3", "laps\\lap1.gp3", "a.gp3"}},
    {"OptionsBesideThePatterns", "-z100 *.gp3 -v5", {"-z100", "a.gp3", "B.gp3", "c.GP3", "-v5"}},
    {"UsageOptionAmongPatterns", "*.gp3 -?", {"a.gp3", "B.gp3", "c.GP3", "-?"}},
};

// Names the case in gtest's messages by what was typed.
void PrintTo(const WildcardCase& c, std::ostream* out) { *out << c.typed; }

std::string with_drive(std::string text, char drive) {
    for (char& c : text) {
        if (c == '%') c = drive;
    }
    return text;
}

class Wildcards : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(Wildcards, ExpandToTheSortedMatches) {
    const WildcardCase& c = GetParam();
    ScratchDir dir;
    fill_folder(dir);
    const char drive = dir.path().at(0);
    std::vector<std::string> arguments;
    for (const std::string& a : c.arguments) arguments.push_back(with_drive(a, drive));

    // cmd /s /c ""program" arguments" runs the text between the outer quotes as typed.
    const std::string program = std::filesystem::absolute(PITWISE_BINARY).string();
    const ToolRun typed =
        run_command_line("cmd.exe /s /c \"\"" + program + "\" " + with_drive(c.typed, drive) + "\"", dir.path());
    const ToolRun listed = run_tool(PITWISE_BINARY, arguments, dir.path());

    EXPECT_EQ(header_names(typed.out), files_read(arguments));
    EXPECT_EQ(typed.out, listed.out);
    EXPECT_EQ(typed.err, "");
    EXPECT_EQ(typed.status, 0);
}

INSTANTIATE_TEST_SUITE_P(CommandInterpreter, Wildcards, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WildcardCase>& info) { return info.param.name; });

// The names a pattern gives are file names, never options, in every mode: an
// entrant's file named "-z100.gp3" does not make every file read as 1.00,
// and "-h.gp3" does not ask for the usage line. The run over the pattern
// equals the run over the same names after "--".
TEST(ExpandedNames, AreNeverOptions) {
    namespace fs = std::filesystem;
    ScratchDir dir;
    const fs::path examples = PITWISE_EXAMPLES_DIR;
    for (const auto& [name, example] : std::vector<std::pair<std::string, std::string>>{
             {"-h.gp3", "hotlap-113.gp3"}, {"-z100.gp3", "qualifying-113.gp3"}, {"a.gp3", "race-100.gp3"}}) {
        fs::copy_file(examples / example, fs::path(dir.path()) / name);
    }
    const std::string program = std::filesystem::absolute(PITWISE_BINARY).string();
    for (const std::string mode : {"", "--csv ", "--json ", "--board "}) {
        SCOPED_TRACE(mode);
        const ToolRun typed = run_command_line("cmd.exe /s /c \"\"" + program + "\" " + mode + "*.gp3\"", dir.path());
        std::vector<std::string> listed_arguments;
        if (!mode.empty()) listed_arguments.push_back(mode.substr(0, mode.size() - 1));
        for (const char* name : {"--", "-h.gp3", "-z100.gp3", "a.gp3"}) listed_arguments.push_back(name);
        const ToolRun listed = run_tool(PITWISE_BINARY, listed_arguments, dir.path());
        EXPECT_EQ(typed.out, listed.out);
        EXPECT_EQ(typed.err, "");
        EXPECT_EQ(typed.status, 0);
        EXPECT_EQ(typed.out.find("Usage:"), std::string::npos) << typed.out;
    }
}

}  // namespace
}  // namespace pitwise::testing
