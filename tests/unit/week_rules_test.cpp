// The organiser's week in the board library and the command line's scan:
// names as the board compares them, the entrants file, the --require rules,
// the tracks by a beginning, the rules file, the walk's notes, and the
// texts made safe for a terminal and for line-splitting JSON readers.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/text_encoding.hpp"
#include "board/text_folding.hpp"
#include "cli/inputs.hpp"
#include "cli/options.hpp"
#include "pitwise/board.hpp"
#include "report/json_text.hpp"

namespace pitwise {
namespace {

// Checks how a week of sent laps becomes a board: names are brought into the form in which they
// are compared, a track is found by the beginning of its name, an entrants list says whose lap a
// file holds, and rules come from options and rules files. Files and folders are played by
// strings, maps and lambdas inside the tests. The entries for the entrant and ranking tests come
// from entry_of, which gives them equal laps. The rules test passes its expanded arguments on to
// scan_options, so it covers both stages in their real order.
TEST(WeekNames, ComparedNames) {
    const struct {
        std::string given;
        std::string compared;
    } cases[] = {
        {"Gia Greystone", "Gia Greystone"},
        {"Gia\xC2\xA0Greystone", "Gia Greystone"},       // a no-break space is a blank
        {"Gia Grey\xC2\xADstone", "Gia Greystone"},      // a soft hyphen is nothing
        {" Gia\tGreystone  ", "Gia Greystone"},         // blanks trimmed and folded, a tab among them
        {"Gia\x1B[1mGreystone", "Gia[1mGreystone"},     // a control character is nothing
        {"Gia\xC2\x85Greystone", "GiaGreystone"},        // nor a C1 control
        {"gia greystone", "gia greystone"},              // case counts
        {"", ""},
        {"\xC2\xA0\t ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(compared_name(c.given), c.compared) << c.given;
    // Folding goes further than compared_name: case and accents go, and one letter may become two,
    // as \xC3\x86 gives "ae" and \xC3\x9F gives "ss". The last "e" is a literal of its own because
    // a hex escape takes every hex digit that follows it.
    EXPECT_EQ(folded_text("N\xC3\xBCRBURGRING \xC3\x86sop Stra\xC3\x9F" "e"), "nurburgring aesop strasse");
}

TEST(WeekNames, TracksByABeginning) {
    EXPECT_EQ(track_beginning("nurburgring"), 14);
    // A beginning is folded before it is compared, so capitals and the umlaut lead to the same
    // index as the plain spelling.
    EXPECT_EQ(track_beginning("N\xC3\x9C" "RB"), 14);
    EXPECT_EQ(track_beginning("spa"), 12);
    EXPECT_EQ(track_beginning("Monza"), 13);
    EXPECT_EQ(track_beginning("mon"), std::nullopt);  // Monte Carlo, Montreal, Monza
    // One letter more than the ambiguous "mon" and "mont" rules out Monte Carlo and Monza, which
    // leaves a single track.
    EXPECT_EQ(track_beginning("montr"), 6);
    // Every name begins with the empty text, so it singles out no track. The result is the same
    // nullopt as for a text that no name begins with.
    EXPECT_EQ(track_beginning(""), std::nullopt);
    EXPECT_EQ(track_beginning("Monza!"), std::nullopt);
}

// Entries share one lap time, so two of them tie in a ranking unless a test changes lap_ms. The
// driver is given in single bytes: a soft hyphen is \xAD here, not \xC2\xAD as in the entrants
// file.
BoardEntry entry_of(const std::string& driver, const std::string& relative) {
    BoardEntry entry;
    entry.kind = EntryKind::hotlap;
    entry.driver = driver;  // ISO 8859-1 as the game stores it
    entry.relative = relative;
    entry.file = relative;
    entry.lap_ms = 90000;
    return entry;
}

TEST(WeekEntrants, TheFirstMatchingRowCounts) {
    // One text holds what a spreadsheet or an editor may leave behind: a byte order mark, CRLF
    // line ends, a comment row, a quoted cell with a comma in it, a folder with a closing slash
    // and a no-break space in a name.
    const EntrantsList list = read_entrants(
        "\xEF\xBB\xBF" "entrant,driver,folder\r\n"
        "# senders who kept the seat's name are told apart by folder\r\n"
        "Alice A,Player,alice\r\n"
        "\"Bob, the second\",,bob/\r\n"
        "Gia G,Gia\xC2\xA0Greystone,\r\n");
    ASSERT_EQ(list.error, "");
    // The header and the comment row are not entrants, so five lines give three.
    ASSERT_EQ(list.entrants.size(), 3u);
    BoardRules rules;
    rules.entrants = list.entrants;
    const struct {
        BoardEntry entry;
        std::optional<std::string> entrant;
    } cases[] = {
        {entry_of("Player", "alice/monza.gp3"), "Alice A"},
        {entry_of("Player", "alice/old/monza.gp3"), "Alice A"},   // a folder is a prefix of the path
        {entry_of("Player", "alicia/monza.gp3"), std::nullopt},   // of whole folders
        {entry_of("Someone", "alice/monza.gp3"), std::nullopt},   // both cells must match
        {entry_of("Player", "bob\\monza.gp3"), "Bob, the second"},  // either separator
        {entry_of(" Gia  Greystone", "zed/spa.gp3"), "Gia G"},   // names as the board compares them
        {entry_of("Zed", "monza.gp3"), std::nullopt},
    };
    // An empty cell asks for nothing: Bob's row goes by folder alone and Gia's by driver alone. An
    // entry that no row matches has no entrant, rather than falling back to its driver's name.
    for (const auto& c : cases) EXPECT_EQ(entrant_of(c.entry, rules), c.entrant) << c.entry.relative;

    BoardRules by_folder;
    by_folder.entrant_by = EntrantBy::folder;
    // Only the first folder of the path counts; the "x" below it plays no part.
    EXPECT_EQ(entrant_of(entry_of("Player", "alice/x/monza.gp3"), by_folder), "alice");
    EXPECT_EQ(entrant_of(entry_of("Play\xAD" "er", "monza.gp3"), by_folder), "Player");  // no folder: the name
    // Default rules take the driver's name in its compared form: \xA0 becomes a blank, and the
    // blanks at both ends go.
    EXPECT_EQ(entrant_of(entry_of(" Play\xA0" "er ", "a/monza.gp3"), BoardRules{}), "Play er");
}

// A folder made elsewhere need not be UTF-8; the entrant is, as every form
// of the board is (a finding of the load fuzzer). An entrants file must be
// UTF-8 itself.
TEST(WeekEntrants, EntrantsAreUtf8WhateverTheBytes) {
    BoardRules by_folder;
    by_folder.entrant_by = EntrantBy::folder;
    // The byte 0xFF is no UTF-8, so it is read as ISO 8859-1, where it is U+00FF, and comes out as
    // the two bytes C3 BF.
    EXPECT_EQ(entrant_of(entry_of("Player", "~\xFF/lap.gp3"), by_folder), "~\xC3\xBF");
    EXPECT_EQ(read_entrants("entrant,driver,folder\nJos\xE9,,\n").error, "line 2 is not UTF-8 text");
}

TEST(WeekEntrants, FaultsOfTheFile) {
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "the header row entrant,driver,folder is missing"},
        {"# only a comment\n", "the header row entrant,driver,folder is missing"},
        {"name,driver,folder\n", "line 1: the first row must be the header entrant,driver,folder"},
        {"entrant,driver,folder\nAnn,Ann\n", "line 2: a row has three cells: entrant,driver,folder"},
        {"entrant,driver,folder\n,Ann,\n", "line 2: the entrant's name is empty"},
        {"entrant,driver,folder\n\nAnn,,\n", "line 3: give the entrant a driver, a folder or both"},
        {"entrant,driver,folder\n\"Ann,Ann,\n", "line 2: a quote is not closed"},
        {"entrant,driver,folder\nJ\xFCrgen,,j\n", "line 2 is not UTF-8 text"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_entrants(c.text).error, c.error) << c.text;
}

TEST(WeekRequire, RulesAreRead) {
    const RequirementRead level = read_requirement("level=Ace");
    ASSERT_TRUE(level.requirement);
    EXPECT_FALSE(level.requirement->numeric);
    EXPECT_EQ(level.requirement->text, "level=Ace");
    // Blanks around the field, the operator and the value are dropped, and the rule's text is put
    // together again without them. Messages and comparisons thus see one spelling, however the
    // rule was typed.
    const RequirementRead rate = read_requirement(" frame_rate >= 25.5 ");
    ASSERT_TRUE(rate.requirement) << rate.error;
    EXPECT_TRUE(rate.requirement->numeric);
    // The two characters must be read as one operator; taken as ">" they would leave "=25.5",
    // which is no number.
    EXPECT_EQ(rate.requirement->compare, Requirement::Compare::greater_or_equal);
    EXPECT_DOUBLE_EQ(rate.requirement->number, 25.5);
    EXPECT_EQ(rate.requirement->text, "frame_rate>=25.5");
    EXPECT_EQ(read_requirement("power_bhp!=-5").requirement->number, -5);
    // rfind with position 0 finds the text only at the very start, so this is a test for a
    // beginning. The rest of the message, such as the list of fields, may change freely.
    EXPECT_EQ(read_requirement("weather<>x").error.rfind("pitwise: --require: no operator in 'weather<>x'", 0), 0u);
    // The whole value must be a number; the leading 7 of "7x0" is not enough.
    EXPECT_EQ(read_requirement("power_bhp<=7x0").error.rfind("pitwise: --require: the field power_bhp holds numbers", 0),
              0u);
    EXPECT_EQ(read_requirement("=Ace").error.rfind("pitwise: --require: no field is named ''; the fields are file,", 0),
              0u);
}

TEST(WeekRequire, RulesFileGivesOptions) {
    const std::map<std::string, std::string> files = {
        {"league.rules", "# week 3\n--track Monza\n  --require frame_rate >= 25\r\n\n--title=Round 3: Monza\n"},
        {"bad.rules", "--track Monza\nMonza\n"},
        {"loop.rules", "--rules loop.rules\n"},
    };
    // Stands in for reading from disk. A name missing from the map gives nullopt, which the
    // none.rules case below needs.
    const auto read = [&files](const std::string& name) -> std::optional<std::string> {
        const auto found = files.find(name);
        if (found == files.end()) return std::nullopt;
        return found->second;
    };
    const auto texts = [](const RulesExpansion& expansion) {
        std::vector<std::string> result;
        for (const Argument& a : expansion.arguments) result.push_back(a.text);
        return result;
    };
    // The file's options take the place of "--rules" and its value, so they stay between "--board"
    // and "a.gp3". A line is cut at its first blank only: "--require frame_rate >= 25" becomes two
    // arguments, the second with its blanks kept. The comment, the empty line and the carriage
    // return leave nothing behind.
    const RulesExpansion league =
        expand_rules_files({{"--board", false}, {"--rules", false}, {"league.rules", false}, {"a.gp3", false}}, read);
    EXPECT_EQ(league.error, "");
    EXPECT_EQ(texts(league), (std::vector<std::string>{"--board", "--track", "Monza", "--require", "frame_rate >= 25",
                                                       "--title=Round 3: Monza", "a.gp3"}));
    // After "--", and as a name from pattern expansion, "--rules" is a file's name.
    const RulesExpansion names =
        expand_rules_files({{"--", false}, {"--rules", false}, {"--rules=x", true}}, read);
    EXPECT_EQ(texts(names), (std::vector<std::string>{"--", "--rules", "--rules=x"}));
    EXPECT_EQ(expand_rules_files({{"--rules=bad.rules", false}}, read).error,
              "pitwise: bad.rules line 2: 'Monza' is no option of a rules file");
    // A rules file may not name another one, so a file that names itself is refused at that line
    // instead of being read without end.
    EXPECT_EQ(expand_rules_files({{"--rules", false}, {"loop.rules", false}}, read).error,
              "pitwise: loop.rules line 1: '--rules loop.rules' is no option of a rules file");
    EXPECT_EQ(expand_rules_files({{"--rules", false}, {"none.rules", false}}, read).error,
              "pitwise: cannot read the rules file 'none.rules'");
    EXPECT_EQ(expand_rules_files({{"--rules", false}}, read).error, "pitwise: option '--rules' needs a value");

    const Options options = scan_options(texts(league));
    EXPECT_EQ(options.error, "");
    // The same index that track_beginning gives for "Monza".
    EXPECT_EQ(options.rules.track_index, 13);
    EXPECT_EQ(options.title, "Round 3: Monza");
    ASSERT_EQ(options.rules.requirements.size(), 1u);
    EXPECT_EQ(options.rules.requirements[0].field, "frame_rate");
}

TEST(WeekBoard, ImplausibleLapsAndEqualLaps) {
    BoardEntry first = entry_of("Ann", "a.gp3");
    BoardEntry equal = entry_of("Ann", "b.gp3");
    BoardEntry fast = entry_of("Ben", "c.gp3");
    fast.lap_ms = 80000;
    // Ben leads with 80000 ms. Ann's two laps are both 90000 ms, so only one of them can count,
    // and the lap from a.gp3 does.
    const Board board = rank_board({first, equal, fast}, {});
    ASSERT_EQ(board.left_out.size(), 1u);
    EXPECT_TRUE(board.left_out[0].equal_lap);
    EXPECT_EQ(left_out_text(board, board.left_out[0]), "an equal lap of this driver's counts (a.gp3)");
    // The equal_lap flag changes the wording only; the code stays that of any lap that is not the
    // driver's best.
    EXPECT_EQ(left_out_code(board.left_out[0].reason), "not_best");
    EXPECT_EQ(left_out_code(LeftOutReason::implausible), "implausible");
    EXPECT_EQ(left_out_code(LeftOutReason::not_entrant), "not_entrant");
    EXPECT_EQ(left_out_code(LeftOutReason::not_gp3_file), "not_gp3_file");
    EXPECT_EQ(left_out_code(LeftOutReason::rule_not_met), "rule_not_met");
}

TEST(WeekWalk, OtherEntriesAreNotedAndHiddenOnesCounted) {
    // The entries stand out of order on purpose: the expected results below are sorted by name,
    // with capitals before small letters, so they do not follow the listing.
    const std::map<std::string, FolderListing> folders = {
        {"week", {true, 0, {{".DS_Store", EntryType::file}, {"__MACOSX", EntryType::folder}, {"ann", EntryType::folder},
                            {"link", EntryType::folder_link}, {"pipe.gp3", EntryType::other},
                            {"LAP.ZIP", EntryType::file}, {"a.GP3", EntryType::file}}}},
        {"week/ann", {true, 0, {{".hidden.gp3", EntryType::file}, {"notes.txt", EntryType::file}}}},
    };
    const auto list_folder = [&folders](const std::string& path) {
        const auto found = folders.find(path);
        return found == folders.end() ? FolderListing{} : found->second;
    };
    const FolderWalk walk{list_folder, '/'};
    std::vector<std::string> visited;
    WalkNotes notes;
    visit_files(
        "week", true, walk,
        [&visited](const std::string& name, int) {
            visited.push_back(name);
            return true;
        },
        &notes);
    EXPECT_EQ(visited, (std::vector<std::string>{"week/a.GP3", "week/pipe.gp3"}));  // a pipe too: to say what it is
    ASSERT_EQ(notes.others.size(), 3u);
    // "LAP.ZIP" and "a.GP3" show that the ending is compared without regard to case.
    EXPECT_EQ(notes.others[0].path, "week/LAP.ZIP");
    EXPECT_EQ(notes.others[0].what, "not a .gp3 file: unpack it first");
    EXPECT_EQ(notes.others[1].path, "week/ann/notes.txt");
    EXPECT_EQ(notes.others[1].what, "not a .gp3 file");
    EXPECT_EQ(notes.others[2].what, "a link to a folder: not followed");
    // These are .DS_Store, __MACOSX and week/ann/.hidden.gp3: counted, but not listed by name.
    EXPECT_EQ(notes.passed_over, 3u);
    // Without notes (the text report, --json, --csv) the walk is as it was.
    visited.clear();
    visit_files("week", true, walk, [&visited](const std::string& name, int) {
        visited.push_back(name);
        return true;
    });
    // Without notes the hidden .gp3 file is visited and the pipe is not, the reverse of the walk
    // above.
    EXPECT_EQ(visited, (std::vector<std::string>{"week/a.GP3", "week/ann/.hidden.gp3"}));
}

TEST(WeekTerminal, NamesAndJsonLineEnds) {
    // Each control character becomes one question mark, so the escape sequence loses its start and
    // the rest of it shows as plain text.
    EXPECT_EQ(name_for_terminal("a\x1B[2Jb\nc\x7F.gp3"), "a?[2Jb?c?.gp3");
    // U+009B is a control whether it comes as two UTF-8 bytes or as a lone byte, and each form
    // gives one mark. The lone \xFC is a letter in ISO 8859-1 and passes unchanged.
    EXPECT_EQ(name_for_terminal("C1 \xC2\x9B and lone \x9B, J\xC3\xBCrgen, J\xFCrgen"), "C1 ? and lone ?, J\xC3\xBCrgen, J\xFCrgen");
    std::string json;
    // U+2027, just below the two separators, and U+00A0, just past the C1 controls, mark the
    // limits: both must stay unescaped.
    append_json_string(json, "a\xC2\x85" "b\xE2\x80\xA8" "c\xE2\x80\xA9" "d\xE2\x80\xA7\xC2\xA0");
    EXPECT_EQ(json, "\"a\\u0085b\\u2028c\\u2029d\xE2\x80\xA7\xC2\xA0\"");
}

}  // namespace
}  // namespace pitwise
