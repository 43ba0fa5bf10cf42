// The standings as the table a person reads, and the season's rules in words.
#include <string>

#include "base/text_encoding.hpp"
#include "board/board_texts.hpp"
#include "season/season_table.hpp"

namespace pitwise {
namespace {

// "1st", "2nd", "3rd", "4th", ..., "11th", "12th", "13th", ..., "21st".
std::string ordinal(std::uint32_t n) {
    // The last two digits decide first, so 111 gives 11 and "111th", while 121 gives 21, passes
    // the test and ends in "st".
    const std::uint32_t tens = n % 100;
    const char* suffix = "th";
    if (tens < 11 || tens > 13) {
        switch (n % 10) {
            case 1: suffix = "st"; break;
            case 2: suffix = "nd"; break;
            case 3: suffix = "rd"; break;
            default: break;
        }
    }
    return std::to_string(n) + suffix;
}

// "1st 10", or "2nd (6)" for a dropped round; empty without a lap.
std::string round_cell(const RoundResult& result) {
    if (!result.points || !result.place) return {};
    const std::string points = std::to_string(*result.points);
    return joined({ordinal(*result.place), " ", result.dropped ? joined({"(", points, ")"}) : points});
}

std::string list_text(const std::vector<std::uint32_t>& values) {
    std::string text;
    for (const std::uint32_t value : values) {
        // Each value adds at least one digit, so an empty text can only mean the first value.
        if (!text.empty()) text += ", ";
        text += std::to_string(value);
    }
    return text;
}

}  // namespace

// Kept apart from standings_display, which takes the headings as an argument and so works with
// other headings too.
std::vector<std::string> round_headings(const Season& season) {
    std::vector<std::string> headings;
    for (const RoundBoard& round : season.rounds) headings.push_back(shown_text(file_text(round.name)));
    return headings;
}

// Pass one heading for each round, in the rounds' order: the count is not checked, and with fewer
// the rows would be longer than the heading row.
DisplayTable standings_display(const Season& season, const std::vector<std::string>& headings) {
    DisplayTable table;
    table.title = "Standings";
    table.columns = {{"Pos", true}, {"Entrant", false}, {"Points", true}};
    for (const std::string& heading : headings) table.columns.push_back({heading, true});
    for (const Standing& standing : season.standings) {
        std::vector<std::string> row = {std::to_string(standing.position),
                                        shown_text(utf8_or_latin1(standing.entrant)),
                                        std::to_string(standing.points)};
        // A round the entrant has no result in still adds its empty cell, which keeps later rounds
        // under their own headings.
        for (const RoundResult& result : standing.rounds) row.push_back(round_cell(result));
        table.rows.push_back(std::move(row));
    }
    return table;
}

// Points of 10, 6 and 4, a split bonus of 1 and a drop of 2 give "Points: 10, 6, 4 for places 1 to
// 3; 1 for the best first split of a round; each entrant's worst 2 rounds do not count".
std::string season_rules_text(const SeasonRules& rules) {
    std::string text = rules.points.empty()
                           ? std::string("Points: none for places")
                           : filled("Points: %s for places 1 to %s",
                                    {list_text(rules.points), std::to_string(rules.points.size())});
    if (rules.fastest_split != 0) {
        text += filled("; %s for the best first split of a round", {std::to_string(rules.fastest_split)});
    }
    // One dropped round has its own singular wording, and a drop of 0 adds nothing.
    if (rules.drop == 1) text += "; each entrant's worst round does not count";
    if (rules.drop > 1) text += filled("; each entrant's worst %s rounds do not count", {std::to_string(rules.drop)});
    // Said only when round_track is off, as score_round then may find several track tables in a
    // round and adds up an entrant's points from each.
    if (!rules.round_track) text += "; a round may be on several tracks, each scored on its own";
    return text;
}

}  // namespace pitwise
