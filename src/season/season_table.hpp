// The standings as tables: the columns of the CSV and JSON Lines (one list,
// each column a name and how its cell is taken), and the table a person
// reads, written by the board's forms.
#pragma once

#include <string>
#include <vector>

#include "board/board_table.hpp"
#include "pitwise/season.hpp"

namespace pitwise {

enum class CellKind { empty, number, text, boolean };

struct SeasonCell {
    CellKind kind = CellKind::empty;
    std::string text;  // UTF-8; a number's digits; "true" or "false"
    std::int64_t number = 0;
};

struct SeasonColumn {
    std::string name;
    std::size_t round = 0;  // the round of a per-round column
    SeasonCell (*cell)(const Standing& standing, std::size_t round);
};

// position, entrant, points, then place_<round>, points_<round> and
// dropped_<round> for each round in order.
std::vector<SeasonColumn> season_columns(const Season& season);

// Each round's name as a table's heading shows it.
std::vector<std::string> round_headings(const Season& season);
// Pos, entrant, points, then a column per round, headed by `headings` (which
// must outlive the table).
DisplayTable standings_display(const Season& season, const std::vector<std::string>& headings);

// "Points 10, 6, 4, 3, 2, 1 for places 1 to 6; ..." : the season's own rules.
std::string season_rules_text(const SeasonRules& rules);

// What parentheses in a round's cell mean, under a table that holds some.
inline constexpr std::string_view kDroppedNote = "(6): the points of a dropped round, not counted in the total";

}  // namespace pitwise
