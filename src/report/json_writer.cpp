// The JSON Lines record of a file. Its keys and their meaning are described
// by doc/pitwise.schema.json; a change here needs the same change there.
#include "report/json_writer.hpp"

#include <cstdio>
#include <string>

#include "base/text_encoding.hpp"
#include "report/json_text.hpp"
#include "report/time_text.hpp"

namespace pitwise {
namespace {

constexpr std::string_view kIgnoredMessage =
    "nothing to report: the file is too short to be a GP3 data file (32 bytes or fewer, or no room "
    "for the checksum trailer after its header), or it was cut short while being read";
constexpr std::string_view kStoppedMessage =
    "the controller log runs past the end of the game data: the record ends after the car summary "
    "(the text report stops the run here with internal error 1)";

bool is_stopped(const FileFacts& facts) {
    return facts.status == FileStatus::reported && facts.end == ReportEnd::controller_log_past_image;
}

std::int64_t wide(std::uint32_t value) { return static_cast<std::int64_t>(value); }

// A time as its count (null for no time) and the text the report shows.
void write_time(JsonBuilder& j, std::uint32_t raw, const TimeText& text) {
    j.begin_object().key("ms");
    if (is_time(raw)) j.integer(wide(raw)); else j.null();
    j.key("text").string(text.view()).end_object();
}
void write_lap_time(JsonBuilder& j, std::uint32_t raw) { write_time(j, raw, lap_time_text(raw)); }

// The splits of a lap: null when the report leaves them out (split1 of 0).
void write_splits(JsonBuilder& j, const LapTimes& times) {
    const bool shown = times.split1 != 0;
    j.key("split1");
    if (shown) write_lap_time(j, times.split1); else j.null();
    j.key("split2");
    if (shown) write_lap_time(j, times.split2); else j.null();
}

void write_report_end(JsonBuilder& j, const FileFacts& facts) {
    const std::string_view reason = report_end_reason(facts);
    j.key("report_end");
    if (reason.empty()) {
        j.null();
        return;
    }
    std::string_view after = "session_summary";
    std::string text;
    switch (facts.end) {
        case ReportEnd::session_not_started: text = "Session has not been started yet"; break;
        case ReportEnd::player_car_not_found: text = "Player's car not found"; break;
        case ReportEnd::controller_log_past_image:
            after = "car_summary";
            text = "Internal error! Error code 1";
            break;
        case ReportEnd::complete: {
            after = "setup_heading";
            char line[80];
            std::snprintf(line, sizeof line, "No setup stored for car id %d at track %d",
                          static_cast<int>(facts.setup->car_id), static_cast<int>(facts.setup->track));
            text = line;
            break;
        }
    }
    j.begin_object().key("after").string(after).key("reason").string(reason).key("text").string(text).end_object();
}

void write_session(JsonBuilder& j, const FileFacts& facts) {
    const SessionFacts& s = facts.session;
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", s.release * 0.01);
    j.key("release").begin_object().key("hundredths").integer(s.release).key("text").string(text);
    j.key("forced").boolean(s.release_forced).end_object();
    j.key("kind").string(s.is_hotlap ? "hotlap" : "saved game");
    j.key("track").begin_object().key("index").integer(s.track_index).key("name").latin1(s.track_name).end_object();
    const char mark[2] = {s.level_variant_char, '\0'};
    j.key("level").begin_object().key("index").integer(wide(s.level)).key("name").latin1(s.level_name);
    j.key("variant").integer(wide(s.level_variant)).key("variant_mark").latin1(mark).end_object();
    std::snprintf(text, sizeof text, "%.1f", s.frame_rate);
    j.key("frame_rate").begin_object().key("divisor").integer(wide(s.frame_rate_divisor));
    j.key("fps").real(s.frame_rate).key("text").string(text).end_object();
    j.key("race_type").begin_object().key("index").integer(s.race_type).key("name").latin1(s.race_type_name);
    j.end_object();

    j.key("session").begin_object().key("mode").integer(s.session_mode).key("name").latin1(s.session_name);
    j.key("started").boolean(s.session_started).key("race");
    if (s.is_race) {
        j.begin_object().key("distance_percent").integer(wide(s.race_distance_percent));
        j.key("laps_total").integer(wide(s.race_laps_total)).key("laps_done").integer(wide(s.race_laps_done));
        j.end_object();
    } else {
        j.null();
    }
    j.key("timed");
    if (s.is_timed_session) {
        std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(s.session_time_left));
        j.begin_object().key("minutes").integer(wide(s.session_minutes));
        j.key("time_left").integer(wide(s.session_time_left)).key("time_left_hex").string(text).end_object();
    } else {
        j.null();
    }
    j.end_object();

    j.key("weather").begin_object().key("custom").boolean(s.weather_custom).key("rain_probability_percent");
    if (s.weather_custom) j.integer(wide(s.rain_probability)); else j.null();
    j.end_object();
}

void write_times(JsonBuilder& j, const FileFacts& facts) {
    j.key("times").begin_object().key("lap");
    if (facts.session.is_hotlap) {
        const HotlapTimes& t = facts.hotlap_times;
        j.begin_object().key("car_found").boolean(t.lap_car_found).key("from_fastest_lap").boolean(t.from_fastest_lap);
        j.key("time");
        if (t.lap_car_found) {
            write_lap_time(j, t.times.lap);
            write_splits(j, t.times);
        } else {
            write_lap_time(j, 0xFFFFFFFFu);
            j.key("split1").null().key("split2").null();
        }
        j.end_object();
        j.key("race").null().key("qualifying").null().key("fastest_lap").null();
        j.end_object();
        return;
    }
    j.null();
    const SavedGameTimes& t = facts.saved_game_times;
    j.key("race");
    if (t.race) {
        j.begin_object().key("laps_done").integer(wide(t.race_laps_done)).key("time");
        write_time(j, t.race_time, race_time_text(t.race_time));
        j.key("position").integer(t.race_position).key("laps_completed").integer(t.laps_completed).end_object();
        j.key("qualifying").begin_object().key("time");
        if (t.qualifying_time == 0) {
            j.begin_object().key("ms").null().key("text").string("n/a").end_object();
        } else {
            write_lap_time(j, t.qualifying_time);
        }
        j.key("grid_position").integer(t.grid_position).end_object();
    } else {
        j.null().key("qualifying").null();
    }
    j.key("fastest_lap").begin_object().key("time");
    write_lap_time(j, t.fastest.lap);
    write_splits(j, t.fastest);
    j.key("position").integer(t.fastest_lap_position).end_object();
    j.end_object();
}

void write_car(JsonBuilder& j, const FileFacts& facts) {
    j.key("car");
    if (!facts.car) {
        j.null();
        return;
    }
    const CarFacts& c = *facts.car;
    j.begin_object().key("found_by_search").boolean(c.found_by_search);
    j.key("id").integer(wide(c.car_id)).key("id_byte").integer(c.car_id_byte).key("number").integer(wide(c.number));
    j.key("driver").latin1(c.driver).key("team").latin1(c.team).key("engine").latin1(c.engine);
    j.key("power_raw").integer(wide(c.power_raw)).key("power_bhp").integer(c.power_bhp);
    j.key("weight_lb").integer(wide(c.weight_lb)).key("weight_kg").real(c.weight_kg);
    j.key("fuel_x64").integer(wide(c.fuel_x64)).key("fuel_laps").real(c.fuel_laps);
    write_times(j, facts);
    j.end_object();
}

void write_controller(JsonBuilder& j, const FileFacts& facts) {
    j.key("controller");
    if (!facts.controller) {
        j.null();
        return;
    }
    const ControllerFacts& c = *facts.controller;
    j.begin_object().key("aids").begin_array();
    for (std::size_t i = 0; i < c.aids.size(); ++i) {
        const AidFacts& aid = c.aids[i];
        const char key[3] = {'F', static_cast<char>('1' + i), '\0'};
        j.begin_object().key("key").string(key).key("name").latin1(aid.name).key("state").latin1(aid.state);
        j.key("enabled").boolean(aid.enabled).key("available").boolean(aid.available);
        j.key("log_marker").boolean(aid.logged).end_object();
    }
    j.end_array().key("controls").begin_array();
    for (const ControlFacts& control : c.controls) {
        j.begin_object().key("name").latin1(control.name);
        j.key("device").string(control.analog_device ? "analog" : "digital");
        j.key("mode").string(control.analog_mode ? "analog" : "switched").key("lsz_percent");
        if (control.analog_mode) j.integer(wide(control.lsz_percent)); else j.null();
        j.end_object();
    }
    j.end_array();
    j.key("sh_percent").integer(wide(c.sh_percentage)).key("max_lock_raw").integer(wide(c.max_lock_raw));
    j.key("max_lock").integer(wide(c.max_lock)).key("rwcs_percent").integer(wide(c.rwcs_percent));
    j.end_object();
}

void write_anti_roll_bar(JsonBuilder& j, std::uint32_t index, const std::optional<std::int32_t>& value,
                         const char* format, const char* unknown) {
    j.begin_object().key("index").integer(wide(index)).key("value");
    char text[24];
    if (value) {
        j.integer(*value);
        std::snprintf(text, sizeof text, format, static_cast<int>(*value));
    } else {
        j.null();
        std::snprintf(text, sizeof text, "%s", unknown);
    }
    j.key("text").string(text).end_object();
}

void write_setup(JsonBuilder& j, const FileFacts& facts) {
    j.key("setup");
    if (!facts.setup || !facts.setup->stored) {
        j.null();
        return;
    }
    const SetupFacts& s = *facts.setup;
    j.begin_object().key("car_id").integer(wide(s.car_id)).key("track").integer(s.track);
    j.key("leading_pair").begin_array().integer(s.leading_pair[0]).integer(s.leading_pair[1]).end_array();
    char text[48];
    std::snprintf(text, sizeof text, "R%2.3f:%2.3fF", s.rear_percent, s.front_percent);
    j.key("rear_front_balance").integer(wide(s.rear_front_balance));
    j.key("rear_percent").real(s.rear_percent).key("front_percent").real(s.front_percent);
    j.key("balance_text").string(text);
    j.key("row_of_six").begin_array();
    for (const std::uint8_t v : s.row_of_six) j.integer(v);
    j.end_array();
    j.key("lmh").begin_object().key("setting").integer(wide(s.lmh_setting)).key("name").latin1(s.lmh_name);
    j.end_object();
    j.key("arb_front");
    write_anti_roll_bar(j, s.arb_front_index, s.arb_front, "%05d", "?????");
    j.key("arb_rear");
    write_anti_roll_bar(j, s.arb_rear_index, s.arb_rear, "%04d", "????");
    j.key("tyre").begin_object().key("code").integer(s.tyre_type).key("name").latin1(s.tyre_name).end_object();
    j.key("current_tyre").begin_object().key("code").integer(s.current_tyre);
    j.key("name").latin1(s.current_tyre_name).end_object();
    j.key("wheels").begin_array();
    for (std::size_t wheel = 0; wheel < 4; ++wheel) {
        const auto value = [&](std::size_t row) { return static_cast<int>(s.wheel_table[row][wheel]); };
        std::snprintf(text, sizeof text, "%02d/%d/%d/%02d/%02d/%04d/%03.1f", value(0), value(1), value(2), value(3),
                      value(4), value(5) * 10, value(6) * 0.5);
        j.begin_object().key("wheel").integer(static_cast<std::int64_t>(wheel)).key("values").begin_array();
        for (std::size_t row = 0; row < s.wheel_table.size(); ++row) j.integer(value(row));
        j.end_array().key("text").string(text).end_object();
    }
    j.end_array().key("pit_strategy");
    if (s.pit_strategy) {
        const PitStrategy& pit = *s.pit_strategy;
        j.begin_object().key("automatic").boolean(pit.automatic).key("stop_count").integer(wide(pit.stop_count));
        j.key("stop_percents").begin_array();
        const std::uint32_t shown = pit.stop_count < pit.stop_percent.size() ? pit.stop_count : 4;
        for (std::uint32_t k = 0; k < shown; ++k) j.integer(pit.stop_percent[k]);
        j.end_array().key("pitstops_done").integer(wide(pit.pitstops_done)).end_object();
    } else {
        j.null();
    }
    j.end_object();
}

}  // namespace

std::string_view record_status(const FileFacts& facts) {
    switch (facts.status) {
        case FileStatus::ignored: return "ignored";
        case FileStatus::refused: return "error";
        case FileStatus::reported: break;
    }
    return is_stopped(facts) ? "stopped" : "reported";
}

std::string_view record_message(const FileFacts& facts) {
    switch (facts.status) {
        case FileStatus::ignored: return kIgnoredMessage;
        case FileStatus::refused: return facts.refusal;
        case FileStatus::reported: break;
    }
    return is_stopped(facts) ? kStoppedMessage : std::string_view();
}

std::string_view report_end_reason(const FileFacts& facts) {
    if (facts.status != FileStatus::reported) return {};
    switch (facts.end) {
        case ReportEnd::session_not_started: return "session_not_started";
        case ReportEnd::player_car_not_found: return "player_car_not_found";
        case ReportEnd::controller_log_past_image: return "controller_log_past_image";
        case ReportEnd::complete: break;
    }
    return facts.setup && !facts.setup->stored ? "no_setup_stored" : std::string_view();
}

void write_json_record(OutputSink& out, std::string_view file_name, const FileFacts& facts) {
    std::string line;
    line.reserve(4096);  // a whole record, names and all, fits in one allocation
    JsonBuilder j(line);
    j.begin_object().key("file").string(utf8_or_latin1(file_name)).key("status").string(record_status(facts));
    j.key("warnings").begin_array();
    if (facts.checksum_mismatch) j.string("checksum error");
    j.end_array();
    if (record_status(facts) != "reported") j.key("message").string(utf8_or_latin1(record_message(facts)));
    if (facts.status == FileStatus::reported) {
        write_report_end(j, facts);
        write_session(j, facts);
        write_car(j, facts);
        write_controller(j, facts);
        write_setup(j, facts);
    }
    j.end_object();
    line.push_back('\n');
    out.write(line);
}

}  // namespace pitwise
