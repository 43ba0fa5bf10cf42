// The columns of a field's table, in their order: the one description from
// which the CSV (every column) and the tables a person reads (the columns
// with a heading) are written. A new column goes at the end of the CSV's
// columns that have one place, so the CSV's order stays.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/fixed_text.hpp"
#include "pitwise/field.hpp"

namespace pitwise {

// What a column shows of a car: one for each column, in the columns' order.
enum class ResultsValue : std::uint8_t {
    position, car_number, driver, team, engine, laps, race_time, race_time_ms, gap, gap_ms, gap_laps,
    fastest_lap, fastest_lap_ms, split1_ms, split2_ms, fastest_lap_position, grid, qualifying_time,
    qualifying_time_ms, pit_stops, tyre, tyre_code, power_bhp, weight_kg, fuel_laps, player, car_id, record,
    unplaced,
};

// Fixed-width texts and a value's number: plain read-only data, no pointers
// to relocate.
struct ResultsColumn {
    char name[24] = {};     // the CSV column
    char heading[16] = {};  // in a table a person reads; empty: CSV only
    bool numeric = false;   // aligned to the right; a CSV cell with no text defence
    ResultsValue value = ResultsValue::position;

    constexpr std::string_view name_view() const { return fixed_text(name); }
    constexpr std::string_view heading_view() const { return fixed_text(heading); }
};

std::span<const ResultsColumn> results_columns();

// The column's cell for the car, in UTF-8; empty for none.
std::string results_cell(const ResultsColumn& column, const FieldCar& car);
// The same as a table a person reads shows it.
std::string results_shown(const ResultsColumn& column, const FieldCar& car);

}  // namespace pitwise
