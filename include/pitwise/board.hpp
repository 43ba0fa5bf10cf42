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
//   2. cut short or damaged (its controller log runs past the game data);
//   3. checksum mismatch;
//   4. not a hotlap (a saved game);
//   5. no lap time (no lap was stored, or the player's car was not found);
//   6. the rules: another track, another release, an aid not allowed;
//   7. the same lap as an earlier file (the same game image: a copy, or a
//      re-packed copy, of a file named before it);
//   8. not this driver's best on the track (of equal best times the first
//      named counts).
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
};

// The entry of a file from its facts and its name as given.
BoardEntry board_entry(const FileFacts& facts, std::string_view name);

// What the board accepts. Without rules every hotlap with a lap time may be
// ranked and every aid is allowed.
struct BoardRules {
    std::optional<std::int32_t> track_index;  // only this track
    std::optional<std::int32_t> release;      // only this release, in hundredths (100, 113)
    std::uint8_t allowed_aids = 0xFF;         // bit i set: aid F(i+1) may be in use
};

// The index (0 to 15) of the game's track named `utf8_name` as the tool
// prints it, upper and lower case counted as equal ("monza", "NÜRBURGRING");
// none when no track has that name.
std::optional<std::int32_t> track_named(std::string_view utf8_name);

enum class LeftOutReason : std::uint8_t {
    cannot_be_read,
    cut_short,
    checksum_mismatch,
    not_a_hotlap,
    no_lap_time,
    another_track,
    another_release,
    aid_not_allowed,
    // The season's reasons (pitwise/season.hpp), which a caller sets aside
    // before ranking: a lap on another track than its round's, and a lap
    // (the same image) that an earlier round already holds.
    another_round_track,
    earlier_round_lap,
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
    std::int32_t round_track = 0;       // another_round_track: the track the round is ranked on
    std::size_t earlier_round = 0;      // earlier_round_lap: the round that holds the lap (1: the first)
    std::string earlier_file;           // earlier_round_lap: that round's file of it, as named
};

// Every entry is in exactly one place: ranked in one track's table, or left out.
struct Board {
    std::vector<BoardEntry> entries;  // in the order named
    BoardRules rules;
    std::vector<TrackTable> tracks;   // the game's tracks in their order (index 0 to 15), other indices after
    std::vector<LeftOut> left_out;    // in the order named
};

Board rank_board(std::vector<BoardEntry> entries, const BoardRules& rules);
// The same, with the verdicts a caller gives some entries (the season's
// reasons): an entry of `set_aside` that no reason of its own or of the rules
// holds for is left out with that verdict, before copies and best laps count.
Board rank_board(std::vector<BoardEntry> entries, const BoardRules& rules, const std::vector<LeftOut>& set_aside);

// The reason in words, as the forms show it ("same lap as a.gp3"), in UTF-8.
std::string left_out_text(const Board& board, const LeftOut& left_out);
// The reason as a word for programs: "cannot_be_read", "cut_short",
// "checksum_mismatch", "not_a_hotlap", "no_lap_time", "another_track",
// "another_release", "aid_not_allowed", "another_round_track",
// "earlier_round_lap", "same_lap" or "not_best".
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
