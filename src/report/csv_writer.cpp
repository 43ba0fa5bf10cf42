// The CSV table of files: one row per file, the columns of kColumns in that
// order. The column list is one of the tool's interfaces: new columns go at
// the end, and none is renamed or moved.
#include "report/csv_writer.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/text_encoding.hpp"
#include "report/json_text.hpp"
#include "report/json_writer.hpp"
#include "report/time_text.hpp"

namespace pitwise {
namespace {

enum Column : std::size_t {
    file, status, message, report_end, warnings,
    release, release_forced, kind, track, level, frame_rate, race_type, session, weather, rain_percent,
    car_number, driver, team, engine, power_bhp, weight_kg, fuel_laps,
    lap_time, lap_ms, lap_split1, lap_split1_ms, lap_split2, lap_split2_ms,
    race_laps_done, race_time, race_ms, race_pos, laps_completed,
    qualifying_time, qualifying_ms, grid_pos,
    fastest_lap, fastest_lap_ms, fastest_split1, fastest_split1_ms, fastest_split2, fastest_split2_ms,
    fastest_lap_pos,
    first_aid,                            // state and marker of each of the eight aids
    first_control = first_aid + 2 * 8,   // device, mode and lsz of each of the four controls
    sh_percent = first_control + 3 * 4, max_lock, rwcs_percent,
    setup_pair_1, setup_pair_2, rear_percent, front_percent,
    setup_six_1, setup_six_2, setup_six_3, setup_six_4, setup_six_5, setup_six_6,
    lmh, arb_front, arb_rear, tyre, current_tyre, wheel_0, wheel_1, wheel_2, wheel_3,
    pit_strategy, pit_stops, pit_stop_percents, pitstops_done,
    column_count
};

// Fixed-width character arrays: plain read-only data, no pointers to relocate.
constexpr char kColumns[column_count][24] = {
    "file", "status", "message", "report_end", "warnings",
    "release", "release_forced", "kind", "track", "level", "frame_rate", "race_type", "session", "weather",
    "rain_percent",
    "car_number", "driver", "team", "engine", "power_bhp", "weight_kg", "fuel_laps",
    "lap_time", "lap_ms", "lap_split1", "lap_split1_ms", "lap_split2", "lap_split2_ms",
    "race_laps_done", "race_time", "race_ms", "race_pos", "laps_completed",
    "qualifying_time", "qualifying_ms", "grid_pos",
    "fastest_lap", "fastest_lap_ms", "fastest_split1", "fastest_split1_ms", "fastest_split2", "fastest_split2_ms",
    "fastest_lap_pos",
    "auto_brake", "auto_brake_marker", "auto_gear", "auto_gear_marker", "spin_recovery", "spin_recovery_marker",
    "indestructible", "indestructible_marker", "best_line", "best_line_marker", "best_gear", "best_gear_marker",
    "throttle_help", "throttle_help_marker", "steering_help", "steering_help_marker",
    "clutch_device", "clutch_mode", "clutch_lsz", "brake_device", "brake_mode", "brake_lsz",
    "throttle_device", "throttle_mode", "throttle_lsz", "steering_device", "steering_mode", "steering_lsz",
    "sh_percent", "max_lock", "rwcs_percent",
    "setup_pair_1", "setup_pair_2", "rear_percent", "front_percent",
    "setup_six_1", "setup_six_2", "setup_six_3", "setup_six_4", "setup_six_5", "setup_six_6",
    "lmh", "arb_front", "arb_rear", "tyre", "current_tyre", "wheel_0", "wheel_1", "wheel_2", "wheel_3",
    "pit_strategy", "pit_stops", "pit_stop_percents", "pitstops_done",
};

// The cells of one row, every one empty until set.
class Row {
public:
    void text(std::size_t column, std::string_view utf8) { cells_[column] = utf8; }
    void latin1(std::size_t column, std::string_view latin1) { cells_[column] = latin1_to_utf8(latin1); }
    void integer(std::size_t column, long long value) { cells_[column] = std::to_string(value); }
    void real(std::size_t column, double value) {
        cells_[column].clear();
        if (std::isfinite(value)) append_round_trip_double(cells_[column], value);
    }
    void boolean(std::size_t column, bool value) { cells_[column] = value ? "true" : "false"; }
    // A time's text and, when it is a time, its milliseconds.
    void time(std::size_t text_column, std::size_t ms_column, std::uint32_t raw, const TimeText& text) {
        cells_[text_column] = text.view();
        if (is_time(raw)) integer(ms_column, raw);
    }
    void lap_time(std::size_t text_column, std::size_t ms_column, std::uint32_t raw) {
        time(text_column, ms_column, raw, lap_time_text(raw));
    }
    const std::array<std::string, column_count>& cells() const { return cells_; }

private:
    std::array<std::string, column_count> cells_;
};

// RFC 4180: a field holding a quote, a comma, CR or LF is quoted, its quotes doubled.
void append_field(std::string& out, std::string_view field) {
    if (field.find_first_of("\",\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out.push_back('"');
    for (const char c : field) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

void append_row(std::string& out, const std::array<std::string, column_count>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out.push_back(',');
        append_field(out, cells[i]);
    }
    out += "\r\n";
}

void fill_session(Row& row, const SessionFacts& s) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", s.release * 0.01);
    row.text(release, text);
    row.boolean(release_forced, s.release_forced);
    row.text(kind, s.is_hotlap ? "hotlap" : "saved game");
    row.latin1(track, s.track_name);
    row.latin1(level, s.level_name);
    row.real(frame_rate, s.frame_rate);  // empty for a divisor of 0 (infinite)
    row.latin1(race_type, s.race_type_name);
    row.latin1(session, s.session_name);
    row.text(weather, s.weather_custom ? "custom" : "realistic");
    if (s.weather_custom) row.integer(rain_percent, s.rain_probability);
}

void fill_splits(Row& row, std::size_t first_column, const LapTimes& times) {
    if (times.split1 == 0) return;  // the report leaves the splits out
    row.lap_time(first_column, first_column + 1, times.split1);
    row.lap_time(first_column + 2, first_column + 3, times.split2);
}

void fill_car(Row& row, const FileFacts& facts) {
    const CarFacts& c = *facts.car;
    row.integer(car_number, c.number);
    row.latin1(driver, c.driver);
    row.latin1(team, c.team);
    row.latin1(engine, c.engine);
    row.integer(power_bhp, c.power_bhp);
    row.real(weight_kg, c.weight_kg);
    row.real(fuel_laps, c.fuel_laps);
    if (facts.session.is_hotlap) {
        const HotlapTimes& t = facts.hotlap_times;
        row.lap_time(lap_time, lap_ms, t.lap_car_found ? t.times.lap : 0xFFFFFFFFu);
        if (t.lap_car_found) fill_splits(row, lap_split1, t.times);
        return;
    }
    const SavedGameTimes& t = facts.saved_game_times;
    if (t.race) {
        row.integer(race_laps_done, t.race_laps_done);
        row.time(race_time, race_ms, t.race_time, race_time_text(t.race_time));
        row.integer(race_pos, t.race_position);
        row.integer(laps_completed, t.laps_completed);
        if (t.qualifying_time == 0) row.text(qualifying_time, "n/a");
        else row.lap_time(qualifying_time, qualifying_ms, t.qualifying_time);
        row.integer(grid_pos, t.grid_position);
    }
    row.lap_time(fastest_lap, fastest_lap_ms, t.fastest.lap);
    fill_splits(row, fastest_split1, t.fastest);
    row.integer(fastest_lap_pos, t.fastest_lap_position);
}

void fill_controller(Row& row, const ControllerFacts& c) {
    for (std::size_t i = 0; i < c.aids.size(); ++i) {
        row.latin1(first_aid + 2 * i, c.aids[i].state);
        if (c.aids[i].logged) row.text(first_aid + 2 * i + 1, "*");
    }
    for (std::size_t i = 0; i < c.controls.size(); ++i) {
        const ControlFacts& control = c.controls[i];
        row.text(first_control + 3 * i, control.analog_device ? "analog" : "digital");
        row.text(first_control + 3 * i + 1, control.analog_mode ? "analog" : "switched");
        if (control.analog_mode) row.integer(first_control + 3 * i + 2, control.lsz_percent);
    }
    row.integer(sh_percent, c.sh_percentage);
    row.integer(max_lock, c.max_lock);
    row.integer(rwcs_percent, c.rwcs_percent);
}

void fill_setup(Row& row, const SetupFacts& s) {
    row.integer(setup_pair_1, s.leading_pair[0]);
    row.integer(setup_pair_2, s.leading_pair[1]);
    row.real(rear_percent, s.rear_percent);
    row.real(front_percent, s.front_percent);
    for (std::size_t i = 0; i < s.row_of_six.size(); ++i) row.integer(setup_six_1 + i, s.row_of_six[i]);
    row.latin1(lmh, s.lmh_name);
    if (s.arb_front) row.integer(arb_front, *s.arb_front);  // empty past the table
    if (s.arb_rear) row.integer(arb_rear, *s.arb_rear);
    row.latin1(tyre, s.tyre_name);
    row.latin1(current_tyre, s.current_tyre_name);
    for (std::size_t wheel = 0; wheel < 4; ++wheel) {
        const auto value = [&](std::size_t r) { return static_cast<int>(s.wheel_table[r][wheel]); };
        char text[64];
        std::snprintf(text, sizeof text, "%02d/%d/%d/%02d/%02d/%04d/%03.1f", value(0), value(1), value(2), value(3),
                      value(4), value(5) * 10, value(6) * 0.5);
        row.text(wheel_0 + wheel, text);
    }
    if (!s.pit_strategy) return;
    const PitStrategy& pit = *s.pit_strategy;
    row.text(pit_strategy, pit.automatic ? "automatic" : "manual");
    row.integer(pit_stops, pit.stop_count);
    // As the report writes them: "50%, 30%", and ", ..." past the four stored.
    std::string percents;
    const std::uint32_t shown = pit.stop_count < pit.stop_percent.size() ? pit.stop_count : 4;
    for (std::uint32_t k = 0; k < shown; ++k) {
        if (k > 0) percents += ", ";
        percents += std::to_string(pit.stop_percent[k]) + "%";
    }
    if (pit.stop_count > shown) percents += ", ...";
    row.text(pit_stop_percents, percents);
    row.integer(pitstops_done, pit.pitstops_done);
}

}  // namespace

void write_csv_header(OutputSink& out) {
    std::string line = "\xEF\xBB\xBF";  // the byte-order mark: spreadsheets then read UTF-8
    for (std::size_t i = 0; i < column_count; ++i) {
        if (i > 0) line.push_back(',');
        line += kColumns[i];
    }
    line += "\r\n";
    out.write(line);
}

void write_csv_row(OutputSink& out, std::string_view file_name, const FileFacts& facts) {
    Row row;
    row.text(file, utf8_or_latin1(file_name));
    row.text(status, record_status(facts));
    row.text(message, utf8_or_latin1(record_message(facts)));
    row.text(report_end, report_end_reason(facts));
    if (facts.checksum_mismatch) row.text(warnings, "checksum error");
    if (facts.status == FileStatus::reported) {
        fill_session(row, facts.session);
        if (facts.car) fill_car(row, facts);
        if (facts.controller) fill_controller(row, *facts.controller);
        if (facts.setup && facts.setup->stored) fill_setup(row, *facts.setup);
    }
    std::string line;
    append_row(line, row.cells());
    out.write(line);
}

}  // namespace pitwise
