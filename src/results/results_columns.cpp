/*
 * Turns one car of a field into the text of one column. A constant table lists each column once
 * and pairs it with a ResultsValue, and results_cell switches on that value to pick the car's fact
 * and its wording. results_shown hands over to results_cell except where a reader gets another
 * text. Callers loop over results_columns() for the headings and again for each car, so headings
 * and cells keep the same order.
 */
#include "results/results_columns.hpp"

#include "base/number_text.hpp"
#include "base/text_encoding.hpp"
#include "report/field_texts.hpp"
#include "report/time_text.hpp"

namespace pitwise {
namespace {

// A missing value becomes an empty cell, while a real 0 is still written as "0".
std::string number(const std::optional<std::uint32_t>& value) { return value ? std::to_string(*value) : ""; }

// The formatter is a template argument, fixed at compile time for each use. A missing time gives
// an empty cell; a present one with a no-time bit set gives the formatter's dashes instead.
template <TimeText (*Text)(std::uint32_t)>
std::string time(const std::optional<std::uint32_t>& ms) {
    // The text has to be copied here: view() points into the temporary TimeText, which is gone
    // once the statement ends.
    return ms ? std::string(Text(*ms).view()) : "";
}

// A gap counts as laps as soon as its lap count is not 0, and as time otherwise. A car 63 ms
// behind gives 63 here and nothing in gap_laps; one 2 laps behind gives nothing here, whatever its
// ms holds.
std::optional<std::uint32_t> gap_ms(const FieldCar& c) {
    return c.gap && c.gap->laps == 0 ? std::optional(c.gap->ms) : std::nullopt;
}
std::optional<std::uint32_t> gap_laps(const FieldCar& c) {
    return c.gap && c.gap->laps != 0 ? std::optional(c.gap->laps) : std::nullopt;
}

std::string shortest(double value) {
    std::string text;
    append_shortest(text, value);
    return text;
}

using V = ResultsValue;
// clang-format off
constexpr ResultsColumn kColumns[] = {
    {"position", "Pos", true, V::position},
    {"car_number", "No.", true, V::car_number},
    {"driver", "Driver", false, V::driver},
    {"team", "Team", false, V::team},
    {"engine", "Engine", false, V::engine},
    {"laps", "Laps", true, V::laps},
    {"race_time", "Race time", true, V::race_time},
    {"race_time_ms", "", true, V::race_time_ms},
    {"gap", "Gap", true, V::gap},
    {"gap_ms", "", true, V::gap_ms},
    {"gap_laps", "", true, V::gap_laps},
    {"fastest_lap", "Fastest lap", true, V::fastest_lap},
    {"fastest_lap_ms", "", true, V::fastest_lap_ms},
    {"split1_ms", "", true, V::split1_ms},
    {"split2_ms", "", true, V::split2_ms},
    {"fastest_lap_position", "FL pos", true, V::fastest_lap_position},
    {"grid", "Grid", true, V::grid},
    {"qualifying_time", "Qualifying", true, V::qualifying_time},
    {"qualifying_time_ms", "", true, V::qualifying_time_ms},
    {"pit_stops", "Pits", true, V::pit_stops},
    {"tyre", "Tyre", false, V::tyre},
    {"tyre_code", "", true, V::tyre_code},
    {"power_bhp", "", true, V::power_bhp},
    {"weight_kg", "", true, V::weight_kg},
    {"fuel_laps", "", true, V::fuel_laps},
    {"player", "Player", false, V::player},
    {"car_id", "", true, V::car_id},
    {"record", "", true, V::record},
    {"unplaced", "Not placed", false, V::unplaced},
};
// clang-format on

// Each column's value is its own, in the order of ResultsValue.
constexpr bool values_in_order() {
    for (std::size_t k = 0; k < std::size(kColumns); ++k) {
        if (static_cast<std::size_t>(kColumns[k].value) != k) return false;
    }
    // The loop alone would accept a table whose last rows are missing, so the count is compared
    // too: with 29 rows, unplaced must be 28. A value added after unplaced has to take its place
    // in this line.
    return static_cast<std::size_t>(V::unplaced) + 1 == std::size(kColumns);
}
static_assert(values_in_order(), "one column for each ResultsValue, in its order");

}  // namespace

// The span views a constant array, so it stays valid for the whole run and callers may keep it.
std::span<const ResultsColumn> results_columns() { return kColumns; }

std::string results_cell(const ResultsColumn& column, const FieldCar& c) {
    // With no default case, a compiler's switch warning can point out a ResultsValue that has no
    // cell yet.
    switch (column.value) {
        case V::position: return number(c.position);
        case V::car_number: return number(c.number);
        case V::driver: return latin1_to_utf8(c.driver);
        case V::team: return latin1_to_utf8(c.team);
        case V::engine: return latin1_to_utf8(c.engine);
        case V::laps: return std::to_string(c.laps_completed);
        case V::race_time: return time<race_time_text>(c.race_time_ms);
        case V::race_time_ms: return number(c.race_time_ms);
        case V::gap: return field_gap_text(c.gap);
        case V::gap_ms: return number(gap_ms(c));
        case V::gap_laps: return number(gap_laps(c));
        case V::fastest_lap: return time<lap_time_text>(c.fastest_lap_ms);
        case V::fastest_lap_ms: return number(c.fastest_lap_ms);
        case V::split1_ms: return number(c.split1_ms);
        case V::split2_ms: return number(c.split2_ms);
        case V::fastest_lap_position: return number(c.fastest_lap_position);
        case V::grid: return number(c.grid);
        case V::qualifying_time: return time<lap_time_text>(c.qualifying_time_ms);
        case V::qualifying_time_ms: return number(c.qualifying_time_ms);
        case V::pit_stops: return std::to_string(c.pit_stops);
        case V::tyre: return latin1_to_utf8(c.tyre_name);
        case V::tyre_code: return std::to_string(c.tyre);
        case V::power_bhp: return std::to_string(c.power_bhp);
        case V::weight_kg: return shortest(c.weight_kg);
        case V::fuel_laps: return shortest(c.fuel_laps);
        case V::player: return c.player ? "true" : "false";
        case V::car_id: return number(c.car_id);
        case V::record: return std::to_string(c.record);
        case V::unplaced: return unplaced_text(c.unplaced);
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

std::string results_shown(const ResultsColumn& column, const FieldCar& car) {
    // Only the player's row is marked for a reader; the CSV cell says true or false for each car.
    if (column.value == V::player) return car.player ? "yes" : "";
    return results_cell(column, car);
}

}  // namespace pitwise
