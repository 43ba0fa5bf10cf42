// The splitting of a Windows command line and the expansion of "*" and "?"
// (cli/command_line.hpp), checked on every system with a made-up directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cli/command_line.hpp"
#include "support/windows_command.hpp"

namespace pitwise {
namespace {

// Comparing whole vectors of texts checks the number, order and content of the arguments in one
// expectation. The wildcard mark is left out here and read by quoted_wildcards below.
std::vector<std::wstring> texts(const std::vector<CommandArgument>& arguments) {
    std::vector<std::wstring> result;
    for (const CommandArgument& a : arguments) result.push_back(a.text);
    return result;
}

std::vector<bool> quoted_wildcards(const std::vector<CommandArgument>& arguments) {
    std::vector<bool> result;
    for (const CommandArgument& a : arguments) result.push_back(a.quoted_wildcard);
    return result;
}

// The line starts with the program name and the expected arguments leave it out, so "prog" alone
// expects an empty list.
struct SplitCase {
    std::wstring line;
    std::vector<std::wstring> arguments;
};

TEST(SplitCommandLine, FollowsTheRuntimesRules) {
    // Backslashes are escapes only in front of a quote. An even run is halved and the quote opens
    // or closes: four give two, and "b c" stays together. An odd run is halved, rounded down, and
    // the quote is a plain character: three give one backslash and a quote. In a\\\b no quote
    // follows, so the three stay.
    const std::vector<SplitCase> cases = {
        {L"prog", {}},
        {L"prog   ", {}},
        {L"prog a b", {L"a", L"b"}},
        {L"prog \t a\t\tb  ", {L"a", L"b"}},
        {L"\"C:\\Program Files\\p.exe\" x", {L"x"}},          // the name keeps its blank
        {L"C:\\dir\\p.exe\\ x", {L"x"}},                        // no escapes in the name
        {L"p\"ro g\" x", {L"x"}},                               // quotes inside the name
        {L"prog \"a b c\" d e", {L"a b c", L"d", L"e"}},
        {L"prog \"ab\\\"c\" \"\\\\\" d", {L"ab\"c", L"\\", L"d"}},
        {L"prog a\\\\\\b d\"e f\"g h", {L"a\\\\\\b", L"de fg", L"h"}},
        {L"prog a\\\\\\\"b c d", {L"a\\\"b", L"c", L"d"}},
        {L"prog a\\\\\\\\\"b c\" d e", {L"a\\\\b c", L"d", L"e"}},
        {L"prog \"a\"\"b\" c", {L"a\"b", L"c"}},                // "" inside quotes
        {L"prog \"a\"\" b\" c", {L"a\" b", L"c"}},              // ... and the quotes go on
        {L"prog \"\" x", {L"", L"x"}},                          // an empty argument
        {L"prog \"unterminated  text", {L"unterminated  text"}},
        {L"prog dir\\ x\\\\", {L"dir\\", L"x\\\\"}},
        {L"prog \"My Laps\"\\*.gp3", {L"My Laps\\*.gp3"}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(texts(split_command_line(c.line)), c.arguments) << std::string(c.line.begin(), c.line.end());
    }
}

TEST(SplitCommandLine, MarksWildcardsThatStoodInQuotes) {
    // The mark follows the wildcard and not the argument. In "My Laps"\*.gp3 the star stands
    // behind the closing quote, so the argument is unmarked; a"?"b is marked for its one quoted
    // character. The escaped quotes of the last argument are plain characters and open nothing.
    const std::vector<CommandArgument> arguments =
        split_command_line(L"prog *.gp3 \"*.gp3\" a\"?\"b \"My Laps\"\\*.gp3 \"quoted\" \\\"*.gp3\\\"");
    EXPECT_EQ(texts(arguments),
              (std::vector<std::wstring>{L"*.gp3", L"*.gp3", L"a?b", L"My Laps\\*.gp3", L"quoted", L"\"*.gp3\""}));
    EXPECT_EQ(quoted_wildcards(arguments), (std::vector<bool>{false, true, true, false, false, false}));
}

TEST(SplitCommandLine, ReadsBackWhatTheTestsWrite) {
    const std::vector<std::string> arguments = {
        "plain", "", "two words", "tab\there", "quote\"inside", "\\\"", "ends\\", "ends with\\",
        "a\\\\b", "*.gp3", "lap?.gp3", "-z100", "\\\\server\\share\\x"};
    // The program name holds a blank. If it were split there, a piece of it would turn up as an
    // argument and the size check would fail.
    const std::string line = testing::windows_command_line("C:\\Program Files\\pitwise.exe", arguments);
    const std::vector<CommandArgument> split = split_command_line(std::wstring(line.begin(), line.end()));
    // Has to stop the test on a mismatch, since the loop indexes split by the length of arguments.
    ASSERT_EQ(split.size(), arguments.size()) << line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        EXPECT_EQ(split[i].text, std::wstring(arguments[i].begin(), arguments[i].end())) << line;
        // Patterns are written quoted, so that they reach the tool unexpanded.
        EXPECT_EQ(split[i].quoted_wildcard, has_wildcard(split[i].text)) << line;
    }
}

struct MatchCase {
    std::wstring pattern;
    std::wstring name;
    bool matches;
};

TEST(MatchesPattern, StarAndQuestionMark) {
    // A pattern has to cover the whole name, so *.gp3 refuses hotlap.gp3x. For *ab on aab, a star
    // that takes nothing leaves b facing the second a; the match comes from trying again with the
    // star one character longer. In *.* the dot is an ordinary character. U+00D7 and U+00F7 lie
    // 0x20 apart like a capital and its small letter, so folding by that distance alone would pair
    // them.
    const std::vector<MatchCase> cases = {
        {L"*", L"a.gp3", true},
        {L"*", L"", true},
        {L"*.gp3", L"hotlap.gp3", true},
        {L"*.gp3", L".gp3", true},
        {L"*.gp3", L"hotlap.gp3x", false},
        {L"*.gp3", L"hotlap.gp", false},
        {L"*.GP3", L"hotlap.gp3", true},  // case does not count
        {L"HOT*", L"hotlap.gp3", true},
        {L"lap?.gp3", L"lap1.gp3", true},
        {L"lap?.gp3", L"lap.gp3", false},    // "?" is exactly one character
        {L"lap?.gp3", L"lap10.gp3", false},
        {L"??", L"ab", true},
        {L"??", L"abc", false},
        {L"a*b*c", L"aXXbYYc", true},
        {L"a*b*c", L"aXXcYYb", false},
        {L"*a*a*a", L"aaaa", true},
        {L"*ab", L"aab", true},           // the star has to give back a character
        {L"a**", L"a", true},
        {L"*.*", L"noext", false},
        {L"r\u00c9sum\u00e9*", L"R\u00e9SUM\u00c9.gp3", true},  // ISO 8859-1 letters fold too
        {L"\u00d7", L"\u00f7", false},                         // but not the multiplication sign
        {L"abc", L"abc", true},
        {L"abc", L"abd", false},
    };
    for (const MatchCase& c : cases) {
        EXPECT_EQ(matches_pattern(c.pattern, c.name), c.matches)
            << std::string(c.pattern.begin(), c.pattern.end()) << " / " << std::string(c.name.begin(), c.name.end());
    }
}

TEST(DirectoryPart, UpToTheLastSeparatorOrDriveColon) {
    // The separator or colon stays at the end, so a directory part and an entry name join without
    // another character: D: and x.gp3 give D:x.gp3. With neither in the argument the part is
    // empty.
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"*.gp3", L""},
        {L"laps\\*.gp3", L"laps\\"},
        {L"laps/*.gp3", L"laps/"},
        {L"a\\b/c\\*.gp3", L"a\\b/c\\"},
        {L"a/b\\*.gp3", L"a/b\\"},
        {L"C:*.gp3", L"C:"},
        {L"C:\\laps\\*.gp3", L"C:\\laps\\"},
        {L"\\*", L"\\"},
    };
    for (const auto& [argument, directory] : cases) EXPECT_EQ(directory_part(argument), directory);
}

TEST(NameLess, IgnoresCaseThenFallsBackToCodeUnits) {
    std::vector<std::wstring> names = {L"c.GP3", L"B.gp3", L"a.gp3", L"_x.gp3", L"A.gp3", L"ab.gp3", L"Z1"};
    // std::sort does not keep the order of equal elements, so A.gp3 and a.gp3 get a fixed order
    // through the fallback, which compares A (0x41) with a (0x61).
    std::sort(names.begin(), names.end(), name_less);
    // Letters compare as lower case, so "_" (0x5F) comes before them.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"_x.gp3", L"A.gp3", L"a.gp3", L"ab.gp3", L"B.gp3", L"c.GP3", L"Z1"}));
    // std::sort needs a strict ordering: a name must not be less than itself.
    EXPECT_FALSE(name_less(L"abc", L"abc"));
}

// A made-up file system: directory part -> entry names, in listing order.
const std::map<std::wstring, std::vector<std::wstring>> kDirectories = {
    {L"", {L".", L"..", L"c.GP3", L"notes.txt", L"B.gp3", L"laps", L"a.gp3"}},
    {L"laps\\", {L".", L"..", L"lap10.gp3", L"Lap2.gp3", L"lap1.gp3"}},
    {L"laps/", {L".", L"..", L"lap10.gp3", L"Lap2.gp3", L"lap1.gp3"}},
    {L"D:", {L"x.gp3"}},
};

std::vector<std::wstring> list_fake_directory(const std::wstring& directory) {
    const auto found = kDirectories.find(directory);
    return found == kDirectories.end() ? std::vector<std::wstring>{} : found->second;
}

struct ExpandCase {
    std::wstring line;  // after the program name
    std::vector<std::wstring> arguments;
};

std::vector<std::wstring> texts(const std::vector<ExpandedArgument>& arguments) {
    std::vector<std::wstring> result;
    for (const ExpandedArgument& a : arguments) result.push_back(a.text);
    return result;
}

std::vector<bool> from_patterns(const std::vector<ExpandedArgument>& arguments) {
    std::vector<bool> result;
    for (const ExpandedArgument& a : arguments) result.push_back(a.from_pattern);
    return result;
}

TEST(ExpandArguments, ReplacesPatternsByTheSortedMatches) {
    // Matches are sorted within their own pattern and put where it stood, so c* notes.txt a* keeps
    // that order. Sorting goes by characters and not by numbers: lap10 comes before Lap2.
    const std::vector<ExpandCase> cases = {
        {L"*.gp3", {L"a.gp3", L"B.gp3", L"c.GP3"}},
        {L"*", {L"a.gp3", L"B.gp3", L"c.GP3", L"laps", L"notes.txt"}},  // no "." or ".."
        {L"laps\\*.gp3", {L"laps\\lap1.gp3", L"laps\\lap10.gp3", L"laps\\Lap2.gp3"}},
        {L"laps/lap?.gp3", {L"laps/lap1.gp3", L"laps/Lap2.gp3"}},
        {L"D:*", {L"D:x.gp3"}},
        {L"\"*.gp3\"", {L"*.gp3"}},
        {L"*.xyz", {L"*.xyz"}},
        {L"missing\\*.gp3", {L"missing\\*.gp3"}},
        {L"la*\\lap1.gp3", {L"la*\\lap1.gp3"}},  // wildcards only in the last part
        {L"-z100 c* notes.txt a* -v2", {L"-z100", L"c.GP3", L"notes.txt", L"a.gp3", L"-v2"}},
        {L"\"My Laps\" plain", {L"My Laps", L"plain"}},
    };
    for (const ExpandCase& c : cases) {
        EXPECT_EQ(texts(expand_arguments(split_command_line(L"pitwise.exe " + c.line), list_fake_directory)),
                  c.arguments)
            << std::string(c.line.begin(), c.line.end());
    }
}

// A name a pattern gave is a file name, also one that begins with "-": the
// option scan must never see it as an option. What was typed, a pattern that
// matched nothing included, stays an argument as typed.
TEST(ExpandArguments, MarksTheNamesThatPatternsGave) {
    const std::map<std::wstring, std::vector<std::wstring>> folder = {
        {L"", {L".", L"..", L"-h.gp3", L"-z100.gp3", L"a.gp3", L"--json.gp3"}}};
    const auto list = [&folder](const std::wstring& directory) {
        const auto found = folder.find(directory);
        return found == folder.end() ? std::vector<std::wstring>{} : found->second;
    };
    // The file that -z1* finds is marked although its name reads like an option. -x*.txt matches
    // nothing, and neither does the bare -?, as no name here is a "-" and one more character; both
    // come back unmarked, like the quoted one.
    const std::vector<ExpandedArgument> expanded =
        expand_arguments(split_command_line(L"p --csv *.gp3 -z1* -x*.txt \"-?\" -?"), list);
    EXPECT_EQ(texts(expanded), (std::vector<std::wstring>{L"--csv", L"--json.gp3", L"-h.gp3", L"-z100.gp3", L"a.gp3",
                                                          L"-z100.gp3", L"-x*.txt", L"-?", L"-?"}));
    EXPECT_EQ(from_patterns(expanded),
              (std::vector<bool>{false, true, true, true, true, true, false, false, false}));
}

TEST(ExpandArguments, ListsOnlyForUnquotedPatterns) {
    std::vector<std::wstring> listed;
    const auto recording = [&listed](const std::wstring& directory) {
        listed.push_back(directory);
        return list_fake_directory(directory);
    };
    // The result is dropped because the calls are what counts. -? matches nothing but is still
    // looked up, in the empty directory; the plain names and the quoted pattern cause no listing.
    expand_arguments(split_command_line(L"p a.gp3 \"*.gp3\" -? laps\\* x"), recording);
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"", L"laps\\"}));
}

}  // namespace
}  // namespace pitwise
