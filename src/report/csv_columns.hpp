// The CSV's columns, in their order: each a column that a row of the
// description (report/fact_fields.hpp) names. The list is one of the tool's
// interfaces: a new column goes at the end. A name here that no row gives,
// or a name twice, stops the build.
#pragma once

#include <array>

#include "report/field_names.hpp"

namespace pitwise {

// Fixed-width character arrays: plain read-only data, no pointers to relocate.
inline constexpr char kCsvColumnNames[][28] = {
    "file", "status", "message", "report_end", "warnings",
    "release", "release_forced", "kind", "track", "level", "frame_rate", "race_type", "session",
    "weather", "rain_percent",
    "car_number", "driver", "team", "engine", "power_bhp", "weight_kg", "fuel_laps",
    "lap_time", "lap_time_ms", "lap_split1", "lap_split1_ms", "lap_split2", "lap_split2_ms",
    "race_laps_done", "race_time", "race_time_ms", "race_position", "race_laps_completed",
    "qualifying_time", "qualifying_time_ms", "qualifying_grid_position",
    "fastest_lap_time", "fastest_lap_time_ms", "fastest_lap_split1", "fastest_lap_split1_ms",
    "fastest_lap_split2", "fastest_lap_split2_ms", "fastest_lap_position",
    "auto_brake", "auto_brake_marker", "auto_gear", "auto_gear_marker",
    "spin_recovery", "spin_recovery_marker", "indestructible", "indestructible_marker",
    "best_line", "best_line_marker", "best_gear", "best_gear_marker",
    "throttle_help", "throttle_help_marker", "steering_help", "steering_help_marker",
    "clutch_device", "clutch_mode", "clutch_lsz_percent", "brake_device", "brake_mode", "brake_lsz_percent",
    "throttle_device", "throttle_mode", "throttle_lsz_percent",
    "steering_device", "steering_mode", "steering_lsz_percent",
    "sh_percent", "max_lock", "rwcs_percent",
    "leading_pair_1", "leading_pair_2", "rear_percent", "front_percent",
    "row_of_six_1", "row_of_six_2", "row_of_six_3", "row_of_six_4", "row_of_six_5", "row_of_six_6",
    "lmh", "arb_front", "arb_rear", "tyre", "current_tyre", "wheel_0", "wheel_1", "wheel_2", "wheel_3",
    "pit_strategy", "pit_stops", "pit_stop_percents", "pitstops_done",
    "lap_from_fastest_lap", "image_digest",
};

inline constexpr std::size_t kCsvColumnCount = std::size(kCsvColumnNames);
inline constexpr std::array<ColumnRef, kCsvColumnCount> kCsvColumns = columns_named(kFactTree, kCsvColumnNames);

}  // namespace pitwise
