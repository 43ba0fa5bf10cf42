// The organiser's board: the hotlaps of a batch of files ranked by lap time,
// one table per track, and every other file in the list of files left out,
// each with the one reason why. The command line (--board) and the web page
// both rank and write through here.
//
//   std::vector<pitwise::BoardEntry> entries;
//   for (const auto& [name, bytes] : files) {  // facts are dropped as soon as they are read
//       entries.push_back(pitwise::board_entry(pitwise::read_facts(bytes, {}, context), name));
//   }
//   const pitwise::Board board = pitwise::rank_board(std::move(entries), pitwise::BoardRules{});
//   pitwise::write_board(sink, board, pitwise::BoardForm::html);
//
// A file's entry keeps only the few facts that the board shows or ranks by,
// never the record or the image, so a batch of thousands of files stays small.
//
// The reasons are checked in this order, and the first that holds is the
// file's reason:
//   1. cannot be read (refused, or too short to hold anything);
//   2. not a .gp3 file (met by the folder walk);
//   3. cut short or damaged (its controller log runs past the game data);
//   4. checksum mismatch;
//   5. not a hotlap (a saved game);
//   6. no lap time (no lap was stored, or the player's car was not found);
//   7. implausible lap times (stored splits that do not run split 1 <
//      split 2 < lap);
//   8. not on the entrants list (BoardRules::entrants);
//   9. the rules: another track, another release, an aid not allowed, a
//      --require rule not met;
//  10. a verdict the caller gives (rank_board's `set_aside`: the season's
//      same lap as an earlier round's, another track than the round's);
//  11. the same lap as an earlier file (the same game image: a copy, or a
//      re-packed copy, of a file named before it);
//  12. not this entrant's best on the track (of equal best times the first
//      named counts).
// The files left out are listed in that order of their reasons, each reason's
// files in the order named.
// A hotlap whose first lap set held no time is ranked by its fastest lap
// (HotlapTimes::from_fastest_lap): the forms mark such a lap time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pitwise/facts.hpp"
#include "pitwise/output_sink.hpp"

namespace pitwise {

// What a file is to the board on its own, before rules or other files count.
enum class EntryKind : std::uint8_t {
    unreadable,         // refused or ignored: `message` says why
    cut_short,          // the controller log runs past the image
    checksum_mismatch,  // changed or damaged since the game wrote it
    saved_game,
    no_lap_time,
    hotlap,             // a hotlap with a lap time: the board may rank it
    implausible,        // stored splits that do not run split 1 < split 2 < lap
    not_gp3_file,       // met by the folder walk, not read: `message` says what it is
};

// The facts of one file that the board needs.
struct BoardEntry {
    std::string file;       // the name as given
    EntryKind kind = EntryKind::unreadable;
    std::string message;    // unreadable: the tool's message for the file
    std::optional<ImageDigest> image_digest;
    bool reported = false;  // the file was reported: its track and release are known
    std::int32_t track_index = 0;
    std::int32_t release = 0;           // in hundredths, as read (-z included)
    std::optional<std::string> driver;  // ISO 8859-1, trailing blanks left out; none without a car
    std::optional<std::uint32_t> lap_ms;
    std::optional<Splits> splits;
    bool lap_from_fastest_lap = false;
    std::optional<std::uint8_t> aids_in_use;  // bit i: aid F(i+1) (AidFacts::in_use); none when not read
    std::optional<std::uint8_t> aids_logged;  // of those, the aids the controller log shows in use
    // The name below the folder named on the command line ('/' or '\\'
    // between folders), for the entrants' folders; the name as given for a
    // file named itself.
    std::string relative;
    std::string rule_not_met;  // the first --require rule the file fails, in words; empty when none
    std::string entrant;       // set by rank_board: whose lap it is
};

// A --require rule: a record's value by its CSV column name, compared with a value.
struct Requirement {
    enum class Compare : std::uint8_t { equal, not_equal, less, less_or_equal, greater, greater_or_equal };
    std::string field;  // the CSV column's name
    std::size_t column = 0;  // its index among the CSV columns
    Compare compare = Compare::equal;
    std::string value;  // as given (UTF-8)
    bool numeric = false;  // the column holds numbers: `number` is the value
    double number = 0;
    std::string text;  // as typed: "level=Ace"
};

// One row of an entrants list: the first row whose non-empty cells both
// match a file is its entrant.
struct Entrant {
    std::string name;    // as the board shows it (UTF-8)
    std::string driver;  // compared_name of the driver's name; empty: any driver
    std::string folder;  // a folder prefix of BoardEntry::relative, '/' between folders; empty: any folder
};

// Who a file's lap belongs to, without an entrants list.
enum class EntrantBy : std::uint8_t { stored_name, folder };

// The entry of a file from its facts and its name as given, checked against
// the rules' requirements (`rules` may be left out: none then).
struct BoardRules;
BoardEntry board_entry(const FileFacts& facts, std::string_view name);
BoardEntry board_entry(const FileFacts& facts, std::string_view name, const BoardRules& rules);
// The entry of a file that the folder walk met and did not read, with the
// reason in words ("not a .gp3 file").
BoardEntry skipped_entry(std::string_view name, std::string_view message);
// Why the folder walk does not read a file met that is no .gp3 file, by its
// name: "not a .gp3 file", and for a .zip archive (any case) the hint to
// unpack it first.
std::string_view not_gp3_reason(std::string_view name);

// What the board accepts. Without rules every hotlap with a lap time may be
// ranked and every aid is allowed.
struct BoardRules {
    std::optional<std::int32_t> track_index;  // only this track
    std::optional<std::int32_t> release;      // only this release, in hundredths (100, 113)
    std::uint8_t allowed_aids = 0xFF;         // bit i set: aid F(i+1) may be in use
    std::vector<Requirement> requirements;    // --require: every one must hold
    std::optional<std::vector<Entrant>> entrants;  // --entrants: only these are ranked
    EntrantBy entrant_by = EntrantBy::stored_name;
};

// A driver's name as the board compares names (UTF-8 in, UTF-8 out):
// control characters and soft hyphens removed, no-break spaces, tabs and
// other blanks read as one blank, blanks trimmed at both ends.
std::string compared_name(std::string_view utf8);

// The entrant of an entry under the rules: the name of the first matching
// row of the list (none when no row matches); without a list, the first
// folder of its relative name (EntrantBy::folder, when it has one) or its
// driver's compared name.
std::optional<std::string> entrant_of(const BoardEntry& entry, const BoardRules& rules);

// The first folder of an entry's relative name ("alice" of
// "alice/monza.gp3"); empty when the file lies in the folder named itself.
std::string first_folder(const BoardEntry& entry);

// Reads an entrants file (UTF-8, a byte-order mark allowed): a header row
// "entrant,driver,folder", then a row per entrant, cells as in CSV, "#"
// lines and blank lines skipped. The list, or a message that names the line
// at fault.
struct EntrantsList {
    std::vector<Entrant> entrants;
    std::string error;
};
EntrantsList read_entrants(std::string_view text);

// Reads a --require rule ("level=Ace", "frame_rate >= 25"); the message,
// which lists the fields, when it names no field or its value cannot be
// compared with the field's.
struct RequirementRead {
    std::optional<Requirement> requirement;
    std::string error;
};
RequirementRead read_requirement(std::string_view text);

// "level is Pro (level=Ace required)" when the file fails the rule; empty when it holds.
std::string requirement_failure(const Requirement& requirement, const FileFacts& facts, std::string_view name);

// A track's name compared in any case with accents folded, whole or by a
// unique beginning ("nurburgring", "spa"); none when no track or more than
// one begins so.
std::optional<std::int32_t> track_beginning(std::string_view utf8_name);

// The index (0 to 15) of the game's track named `utf8_name` as the tool
// prints it, upper and lower case counted as equal ("monza", "NÜRBURGRING");
// none when no track has that name.
std::optional<std::int32_t> track_named(std::string_view utf8_name);

// In the order in which they are checked, and listed.
enum class LeftOutReason : std::uint8_t {
    cannot_be_read,
    not_gp3_file,
    cut_short,
    checksum_mismatch,
    not_a_hotlap,
    no_lap_time,
    implausible,
    not_entrant,
    another_track,
    another_release,
    aid_not_allowed,
    rule_not_met,
    // The season's reasons (pitwise/season.hpp), which a caller sets aside
    // before ranking, in the order the season checks them: a lap (the same
    // image) that an earlier round already holds, and a lap on another track
    // than its round's.
    earlier_round_lap,
    another_round_track,
    same_lap,
    not_best,
};

struct RankedLap {
    std::size_t entry = 0;        // into Board::entries
    std::uint32_t position = 0;   // 1 + the number of faster laps on the track
    std::uint32_t gap_ms = 0;     // to the leader
};

struct TrackTable {
    std::int32_t track_index = 0;
    std::vector<RankedLap> laps;  // by lap time; equal times in the order named
};

struct LeftOut {
    std::size_t entry = 0;
    LeftOutReason reason = LeftOutReason::cannot_be_read;
    std::size_t counted = 0;            // same_lap, not_best: the entry that counts instead
    std::uint8_t aids_not_allowed = 0;  // aid_not_allowed: the aids in use that the rules forbid
    bool equal_lap = false;             // not_best: as fast as the lap that counts
    std::int32_t round_track = 0;       // another_round_track: the track the round is ranked on
    std::size_t earlier_round = 0;      // earlier_round_lap: the round that holds the lap (1: the first)
    std::string earlier_file;           // earlier_round_lap: that round's file of it, as named
};

// One compared driver name that comes from files in more than one
// first-level folder: two senders, or one sender in two places.
struct NameCheck {
    std::string name;                  // the compared name (UTF-8)
    std::vector<std::string> folders;  // the first-level folders, in the order met
};

// What the forms show of the files.
enum class FileNames : std::uint8_t { path, base, none };
// Which files left out the forms list: all, or the problems only (the rows
// of laps that are not their entrant's best become one line with their
// count in the forms people read and are left out of CSV and JSON Lines),
// or none.
enum class LeftOutList : std::uint8_t { all, problems, none };

// How the board is laid out, apart from what it ranks.
struct BoardLayout {
    std::string title;                        // the heading of the forms people read; empty: none (HTML: "Hotlap board")
    FileNames file_names = FileNames::path;
    LeftOutList left_out = LeftOutList::all;
    bool visible_controls = false;            // CSV cells too show control characters as "?" (a terminal)
    std::size_t passed_over = 0;              // hidden files and folders the walk passed over
};

// Every entry is in exactly one place: ranked in one track's table, or left out.
struct Board {
    std::vector<BoardEntry> entries;  // in the order named
    BoardRules rules;
    std::vector<TrackTable> tracks;   // the game's tracks in their order (index 0 to 15), other indices after
    std::vector<LeftOut> left_out;    // by reason, each reason's files in the order named
    std::vector<NameCheck> name_checks;  // by compared name
    BoardLayout layout;               // set by the caller after rank_board
};

Board rank_board(std::vector<BoardEntry> entries, const BoardRules& rules);
// The same, with the verdicts a caller gives some entries (the season's
// reasons): an entry of `set_aside` that no reason of its own or of the rules
// holds for is left out with that verdict, before copies and best laps count.
Board rank_board(std::vector<BoardEntry> entries, const BoardRules& rules, const std::vector<LeftOut>& set_aside);

// The reason in words, as the forms show it ("same lap as a.gp3"), in UTF-8.
std::string left_out_text(const Board& board, const LeftOut& left_out);
// The reason as a word for programs: "cannot_be_read", "not_gp3_file",
// "cut_short", "checksum_mismatch", "not_a_hotlap", "no_lap_time",
// "implausible", "not_entrant", "another_track", "another_release",
// "aid_not_allowed", "rule_not_met", "earlier_round_lap",
// "another_round_track", "same_lap" or "not_best".
std::string_view left_out_code(LeftOutReason reason);

enum class BoardForm {
    text,        // aligned tables in UTF-8
    csv,         // one row per file: RFC 4180, UTF-8 with a byte-order mark, CRLF
    json_lines,  // one JSON object per file, one per line
    markdown,    // tables to paste into a forum or a wiki
    html,        // one self-contained page, with no script
    bbcode,      // for forums: headings in [b], each table aligned inside [code]
    // The sections (the rules, each track's table, the files left out) as
    // one JSON array of their titles, headings and cells, for a program
    // that lays the board out itself, as the web page does.
    sections_json,
};

// Writes the whole board. Every form is UTF-8: the game's ISO 8859-1 names
// are converted, and bytes of a file name that are not UTF-8 are read as
// ISO 8859-1. The CSV and JSON Lines give the ranked laps track by track,
// then the files left out, one row or object per file.
void write_board(OutputSink& out, const Board& board, BoardForm form);

// The game's tracks as the tool names them (UTF-8), in their order 0 to 15:
// one JSON array, for a choice of the --track rule.
void write_track_list_json(OutputSink& out);

}  // namespace pitwise
