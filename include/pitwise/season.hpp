// A league's season: its rounds, each a batch of files ranked as the board
// ranks it (pitwise/board.hpp), points for the places of each round, and the
// standings over all rounds. The command line (--season) and the web page
// both rank and write through here.
//
//   std::vector<pitwise::SeasonRound> rounds;  // in the order of the season
//   rounds.push_back({"week1", std::move(entries_of_week1)});
//   ...
//   const pitwise::Season season = pitwise::rank_season(std::move(rounds), pitwise::SeasonRules{});
//   pitwise::write_season(sink, season, pitwise::SeasonForm::markdown, {});
//
// A round is ranked as the board ranks its files, with two reasons more,
// checked after the rules and before copies and best laps:
//   - another track than the round's (when the rules take each round as one
//     track): the round's track is the one most of its ranked laps are on
//     (of equal counts, the first in the game's order);
//   - the same lap (the same game image) as a file of an earlier round: a
//     lap counts in the first round it was entered in.
// Points: the place of an entrant's ranked lap in a round gives the points of
// that place (equal places share the same points; a place outside the list
// scores 0), and the best first split of the round gives `fastest_split`
// points more. An entrant counts the best `rounds - drop` rounds (at least
// one); a round without a lap goes first, then the fewest points, then, of
// equal points, the earlier round. Equal totals are split by countback over
// every round, dropped ones too: more first places, then more second places,
// and so on; then the better place in the last round (no lap there: no
// place); entrants still equal share the position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pitwise/board.hpp"
#include "pitwise/output_sink.hpp"

namespace pitwise {

struct SeasonRules {
    BoardRules board;                                    // each round's board rules
    std::vector<std::uint32_t> points{10, 6, 4, 3, 2, 1};  // for places 1, 2, 3, ...
    std::uint32_t fastest_split = 0;                     // for the best first split of a round
    std::size_t drop = 0;                                // rounds not counted, each entrant's worst
    bool round_track = true;                             // a round is ranked on one track
};

// One round as given: its name (shown as it is, bytes that are not UTF-8
// read as ISO 8859-1), the entries of its files, in the order named, and
// how its board is laid out in the forms people read.
struct SeasonRound {
    std::string name;
    std::vector<BoardEntry> entries;
    BoardLayout layout = {};
};

// An entrant's result in one round.
struct RoundResult {
    std::optional<std::uint32_t> place;   // none: no ranked lap in the round
    std::optional<std::uint32_t> points;  // none: no ranked lap; with the fastest split's
    bool dropped = false;                 // a round with a lap that the total does not count
};

struct Standing {
    std::string entrant;              // as season_entrant gives it (UTF-8)
    std::uint32_t position = 0;       // 1 + the number of entrants ahead
    std::uint64_t points = 0;         // over the rounds counted
    std::vector<RoundResult> rounds;  // one per round, in the season's order
};

struct RoundBoard {
    std::string name;
    std::string column_name;            // the name made safe for a column: see season_column_name
    Board board;
    std::optional<std::int32_t> track;  // the track the round is ranked on (round_track, and a lap ranked)
};

struct Season {
    SeasonRules rules;
    std::vector<RoundBoard> rounds;
    std::vector<Standing> standings;  // by position; equal ones in the order first ranked
};

Season rank_season(std::vector<SeasonRound> rounds, const SeasonRules& rules);

// The entrant a ranked lap counts for: the board's entrant of its file
// (BoardEntry::entrant, UTF-8: the driver's compared name, or the entrant
// of --entrants or --entrant-by folder), so that entrants are matched
// across rounds as the board matches them within one.
std::string season_entrant(const Board& board, const RankedLap& lap);

// The points of a place: points[place - 1], 0 past the list.
std::uint32_t place_points(const std::vector<std::uint32_t>& points, std::uint32_t place);

// The standings from each entrant's rounds (places and points set; dropped,
// totals and positions not): drops, totals, then the order as above.
std::vector<Standing> rank_standings(std::vector<Standing> entrants, std::size_t drop);

// A round's name from its folder: the last part of the folder's path, without
// the separators after it ("leagues/week 1/" gives "week 1"); the path as
// given when no part is left ("/"). '/' separates parts, and so does
// `separator` (the system's own, '\\' on Windows).
std::string round_name(std::string_view folder, char separator = '/');

// A round's name as part of a column name: ASCII letters in lower case and
// digits kept, every run of other characters one "_", none at either end
// ("Week 1 (Monza)" gives "week_1_monza"); "round" and the round's number
// when nothing is left. Two rounds of the same column name get "_2", "_3",
// ... in the season's order (rank_season sets RoundBoard::column_name).
std::string season_column_name(std::string_view round_name, std::size_t round_number);

enum class SeasonForm {
    text,        // aligned tables in UTF-8
    csv,         // one row per entrant: RFC 4180, UTF-8 with a byte-order mark, CRLF
    json_lines,  // one JSON object per entrant, one per line
    markdown,
    html,        // one self-contained page, with no script
    bbcode,
};

struct SeasonWriting {
    std::string title;         // heads the forms people read (bytes that are not UTF-8 read as ISO 8859-1); none when empty
    bool with_rounds = false;  // each round's board after the standings (forms people read)
};

// The standings: in the CSV and JSON Lines one record per entrant with
// position, entrant, points, then per round place_<round>, points_<round>
// and dropped_<round> (<round>: RoundBoard::column_name); in the forms people
// read the rules, the table of standings (a round's cell: the place and the
// points, a dropped round's points in parentheses), and each round's board
// under its heading when asked.
void write_season(OutputSink& out, const Season& season, SeasonForm form, const SeasonWriting& writing);

}  // namespace pitwise
