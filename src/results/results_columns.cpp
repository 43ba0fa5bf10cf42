#include "results/results_columns.hpp"

#include <array>

#include "base/number_text.hpp"
#include "base/text_encoding.hpp"
#include "report/field_texts.hpp"
#include "report/time_text.hpp"

namespace pitwise {
namespace {

std::string number(const std::optional<std::uint32_t>& value) { return value ? std::to_string(*value) : ""; }

template <TimeText (*Text)(std::uint32_t)>
std::string time(const std::optional<std::uint32_t>& ms) {
    return ms ? std::string(Text(*ms).view()) : "";
}

std::optional<std::uint32_t> gap_ms(const FieldCar& c) {
    return c.gap && c.gap->laps == 0 ? std::optional(c.gap->ms) : std::nullopt;
}
std::optional<std::uint32_t> gap_laps(const FieldCar& c) {
    return c.gap && c.gap->laps != 0 ? std::optional(c.gap->laps) : std::nullopt;
}

using C = FieldCar;
// clang-format off
constexpr std::array<ResultsColumn, 29> kColumns = {{
    {"position", "Pos", true, [](const C& c) { return number(c.position); }},
    {"car_number", "No.", true, [](const C& c) { return number(c.number); }},
    {"driver", "Driver", false, [](const C& c) { return latin1_to_utf8(c.driver); }},
    {"team", "Team", false, [](const C& c) { return latin1_to_utf8(c.team); }},
    {"engine", "Engine", false, [](const C& c) { return latin1_to_utf8(c.engine); }},
    {"laps", "Laps", true, [](const C& c) { return std::to_string(c.laps_completed); }},
    {"race_time", "Race time", true, [](const C& c) { return time<race_time_text>(c.race_time_ms); }},
    {"race_time_ms", "", true, [](const C& c) { return number(c.race_time_ms); }},
    {"gap", "Gap", true, [](const C& c) { return field_gap_text(c.gap); }},
    {"gap_ms", "", true, [](const C& c) { return number(gap_ms(c)); }},
    {"gap_laps", "", true, [](const C& c) { return number(gap_laps(c)); }},
    {"fastest_lap", "Fastest lap", true, [](const C& c) { return time<lap_time_text>(c.fastest_lap_ms); }},
    {"fastest_lap_ms", "", true, [](const C& c) { return number(c.fastest_lap_ms); }},
    {"split1_ms", "", true, [](const C& c) { return number(c.split1_ms); }},
    {"split2_ms", "", true, [](const C& c) { return number(c.split2_ms); }},
    {"fastest_lap_position", "FL pos", true, [](const C& c) { return number(c.fastest_lap_position); }},
    {"grid", "Grid", true, [](const C& c) { return number(c.grid); }},
    {"qualifying_time", "Qualifying", true, [](const C& c) { return time<lap_time_text>(c.qualifying_time_ms); }},
    {"qualifying_time_ms", "", true, [](const C& c) { return number(c.qualifying_time_ms); }},
    {"pit_stops", "Pits", true, [](const C& c) { return std::to_string(c.pit_stops); }},
    {"tyre", "Tyre", false, [](const C& c) { return latin1_to_utf8(c.tyre_name); }},
    {"tyre_code", "", true, [](const C& c) { return std::to_string(c.tyre); }},
    {"power_bhp", "", true, [](const C& c) { return std::to_string(c.power_bhp); }},
    {"weight_kg", "", true, [](const C& c) { std::string t; append_shortest(t, c.weight_kg); return t; }},
    {"fuel_laps", "", true, [](const C& c) { std::string t; append_shortest(t, c.fuel_laps); return t; }},
    {"player", "Player", false, [](const C& c) { return std::string(c.player ? "true" : "false"); },
     [](const C& c) { return std::string(c.player ? "yes" : ""); }},
    {"car_id", "", true, [](const C& c) { return number(c.car_id); }},
    {"record", "", true, [](const C& c) { return std::to_string(c.record); }},
    {"unplaced", "Not placed", false, [](const C& c) { return unplaced_text(c.unplaced); }},
}};
// clang-format on

}  // namespace

std::span<const ResultsColumn> results_columns() { return kColumns; }

}  // namespace pitwise
