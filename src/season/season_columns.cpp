// The columns of the standings, and a round's name made safe for a column.
#include "season/season_table.hpp"

#include "base/text_encoding.hpp"
#include "board/board_texts.hpp"

namespace pitwise {
namespace {

// The value is held twice, as text and as an integer; text and boolean cells leave the integer at
// 0.
SeasonCell number(std::uint64_t value) {
    return {CellKind::number, std::to_string(value), static_cast<std::int64_t>(value)};
}

// The unused round index stays in the signature, since season_columns stores these functions and
// the per-round ones in the same member.
SeasonCell position(const Standing& standing, std::size_t) { return number(standing.position); }
SeasonCell entrant(const Standing& standing, std::size_t) {
    return {CellKind::text, utf8_or_latin1(standing.entrant), 0};
}
SeasonCell total(const Standing& standing, std::size_t) { return number(standing.points); }
SeasonCell place(const Standing& standing, std::size_t round) {
    const RoundResult& result = standing.rounds.at(round);
    // A round without a place gives an empty cell, not a 0.
    return result.place ? number(*result.place) : SeasonCell{};
}
SeasonCell round_points(const Standing& standing, std::size_t round) {
    const RoundResult& result = standing.rounds.at(round);
    return result.points ? number(*result.points) : SeasonCell{};
}
SeasonCell dropped(const Standing& standing, std::size_t round) {
    const RoundResult& result = standing.rounds.at(round);
    // Without points there was nothing to drop, so the cell is empty and not "false".
    if (!result.points) return {};
    return {CellKind::boolean, result.dropped ? "true" : "false", 0};
}

}  // namespace

std::string season_column_name(std::string_view round_name, std::size_t round_number) {
    std::string name;
    bool gap = false;
    for (const char c : round_name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        const bool capital = c >= 'A' && c <= 'Z';
        if (!letter && !capital) {
            // The underscore is only noted here and written before the next kept character, so a
            // run gives one and none leads or trails: "Rd 1: Monza!" becomes "rd_1_monza".
            gap = !name.empty();
            continue;
        }
        if (gap) name.push_back('_');
        gap = false;
        name.push_back(capital ? static_cast<char>(c - 'A' + 'a') : c);
    }
    // A name with no ASCII letter or digit falls back to its number, such as "round3".
    return name.empty() ? joined({"round", std::to_string(round_number)}) : name;
}

// Three columns for the season and three for each round, so two rounds give nine. Each column
// keeps its round's index from 0, which its function looks up in the standing.
std::vector<SeasonColumn> season_columns(const Season& season) {
    std::vector<SeasonColumn> columns = {{"position", 0, position}, {"entrant", 0, entrant}, {"points", 0, total}};
    for (std::size_t r = 0; r < season.rounds.size(); ++r) {
        const std::string& name = season.rounds[r].column_name;
        columns.push_back({joined({"place_", name}), r, place});
        columns.push_back({joined({"points_", name}), r, round_points});
        columns.push_back({joined({"dropped_", name}), r, dropped});
    }
    return columns;
}

}  // namespace pitwise
