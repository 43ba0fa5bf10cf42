// The text report of a file, written from its facts. Only this file knows
// the layout of the text.
#include <string_view>

#include "base/text_encoding.hpp"
#include "base/tool_info.hpp"
#include "pitwise/pitwise.hpp"
#include "report/time_text.hpp"

namespace pitwise {
namespace {

class TextWriter {
public:
    TextWriter(OutputSink& out, const TextOptions& options) : out_(out), options_(options) {}

    OutputSink& out() { return out_; }
    void text(std::string_view bytes) { out_.write(bytes); }
    // Text the game stores (or a name table holds) in ISO 8859-1.
    void stored(std::string_view latin1) {
        if (!options_.stored_text_utf8) {
            out_.write(latin1);
            return;
        }
        scratch_.clear();
        append_latin1_as_utf8(scratch_, latin1);
        out_.write(scratch_);
    }

private:
    OutputSink& out_;
    const TextOptions& options_;
    std::string scratch_;
};

int as_int(std::uint32_t value) { return static_cast<int>(value); }

void write_session(TextWriter& w, const FileFacts& facts) {
    const SessionFacts& s = facts.session;
    OutputSink& out = w.out();
    print(out, " GP3 %.2f  %s for ", s.release * 0.01, s.is_hotlap ? "Hotlap" : "Saved game");
    w.stored(s.track_name);
    w.text("\n");
    print(out, "  Level: %.*s %c      Frame rate: %.1f FPS\n", static_cast<int>(s.level_name.size()),
          s.level_name.data(), s.level_variant_char, s.frame_rate);
    print(out, "  Race type: %.*s   Session: %.*s", static_cast<int>(s.race_type_name.size()),
          s.race_type_name.data(), static_cast<int>(s.session_name.size()), s.session_name.data());
    if (s.is_race) {
        print(out, " (%d%%, ", as_int(s.race_distance_percent));
        // The laps done show only when the session has started and no player's car is found.
        if (facts.end == ReportEnd::player_car_not_found) print(out, "%d/", as_int(s.race_laps_done));
        print(out, "%d laps)", as_int(s.race_laps_total));
    } else if (s.is_timed_session) {
        print(out, " (%d mins; %x left)", as_int(s.session_minutes), static_cast<unsigned>(s.session_time_left));
    }
    w.text("\n");
    w.text(s.weather_custom ? "  Weather type: Custom" : "  Weather type: Realistic");
    if (s.weather_custom) print(out, "   Probability of rain: %d%%", as_int(s.rain_probability));
    w.text("\n");
}

// The two split texts, left out when split1 is 0.
void write_splits(TextWriter& w, const LapTimes& times) {
    if (times.split1 == 0) return;
    print(w.out(), " (split1 %s, split2 %s)", lap_time_text(times.split1).c_str(), lap_time_text(times.split2).c_str());
}

void write_car(TextWriter& w, const FileFacts& facts) {
    const CarFacts& car = *facts.car;
    OutputSink& out = w.out();
    print(out, " Car #%d, %sdriven by ", as_int(car.number), car.found_by_search ? "was " : "");
    w.stored(car.driver);
    w.text(" (");
    w.stored(car.team);
    w.text(" - ");
    w.stored(car.engine);
    w.text(")\n");
    print(out, "  Power: %d BHP, weight %.0f kg, fuel laps: %.1f\n", car.power_bhp, car.weight_kg, car.fuel_laps);
    if (facts.session.is_hotlap) {
        const HotlapTimes& t = facts.hotlap_times;
        w.text("  Lap time: ");
        if (!t.lap_car_found) {
            w.text(lap_time_text(0xFFFFFFFFu).view());
        } else {
            w.text(lap_time_text(t.times.lap).view());
            write_splits(w, t.times);
        }
        w.text("\n");
        return;
    }
    const SavedGameTimes& t = facts.saved_game_times;
    if (t.race) {
        print(out,
              "  Race time after %d lap(s): %s pos %d, %d lap(s) completed\n"
              "  Qualify lap time: %-8s pos %d on grid\n",
              as_int(t.race_laps_done), race_time_text(t.race_time).c_str(), t.race_position, t.laps_completed,
              t.qualifying_time == 0 ? "n/a" : lap_time_text(t.qualifying_time).c_str(), t.grid_position);
    }
    print(out, "  Fastest lap time: %s pos %d", lap_time_text(t.fastest.lap).c_str(), t.fastest_lap_position);
    write_splits(w, t.fastest);
    w.text("\n");
}

void write_controller(TextWriter& w, const ControllerFacts& c) {
    OutputSink& out = w.out();
    for (int i = 0; i < 8; ++i) {
        const AidFacts& aid = c.aids[static_cast<std::size_t>(i)];
        const ControlFacts& control = c.controls[static_cast<std::size_t>(i / 2)];
        print(out, "  F%d %-14.*s: %-4.*s%s   %-8.*s ", i + 1, static_cast<int>(aid.name.size()), aid.name.data(),
              static_cast<int>(aid.state.size()), aid.state.data(), aid.logged ? "*" : " ",
              i % 2 == 0 ? static_cast<int>(control.name.size()) : 0, control.name.data());
        if (i % 2 == 0) {
            print(out, "dev/mode: %-8s/ %-8s\n", control.analog_device ? "analog" : "digital",
                  control.analog_mode ? "analog" : "switched");
        } else if (control.analog_mode) {
            print(out, "%8s: %d%%\n", "lsz", as_int(control.lsz_percent));
        } else {
            w.text("\n");
        }
    }
    print(out, "     %-14s: %3d%%             max lock: %-2d      rwcs: %d%%\n", "SH percentage",
          as_int(c.sh_percentage), as_int(c.max_lock), as_int(c.rwcs_percent));
}

void write_setup(TextWriter& w, const SetupFacts& s) {
    OutputSink& out = w.out();
    if (!s.stored) {
        print(out, "  No setup stored for car id %d at track %d\n", as_int(s.car_id), static_cast<int>(s.track));
        return;
    }
    print(out, "  %d,%d  R%2.3f:%2.3fF  %d,%d,%d,%d,%d,%d  %.*s\n", s.leading_pair[0], s.leading_pair[1],
          s.rear_percent, s.front_percent, s.row_of_six[0], s.row_of_six[1], s.row_of_six[2], s.row_of_six[3],
          s.row_of_six[4], s.row_of_six[5], static_cast<int>(s.lmh_name.size()), s.lmh_name.data());
    w.text("  ARB: F ");
    if (s.arb_front) print(out, "%05d", static_cast<int>(*s.arb_front)); else w.text("?????");
    w.text(" R ");
    if (s.arb_rear) print(out, "%04d", static_cast<int>(*s.arb_rear)); else w.text("????");
    print(out, "     Tyre type: %.*s", static_cast<int>(s.tyre_name.size()), s.tyre_name.data());
    if (s.current_tyre != s.tyre_type) {
        print(out, " (current: %.*s)", static_cast<int>(s.current_tyre_name.size()), s.current_tyre_name.data());
    }
    w.text("\n");
    // Wheels 2 and 3 on the first line, 0 and 1 on the second.
    constexpr int kWheelOrder[] = {2, 3, 0, 1};
    for (const int wheel : kWheelOrder) {
        const auto value = [&](int row) {
            return static_cast<int>(s.wheel_table[static_cast<std::size_t>(row)][static_cast<std::size_t>(wheel)]);
        };
        print(out, "  %02d/%d/%d/%02d/%02d/%04d/%03.1f%s", value(0), value(1), value(2), value(3), value(4),
              value(5) * 10, value(6) * 0.5, wheel % 2 == 1 ? "\n" : "");
    }
    if (!s.pit_strategy) return;
    const PitStrategy& pit = *s.pit_strategy;
    print(out, "  %sstop strategy: %d stops", pit.automatic ? "Automatic pit" : "Pit", as_int(pit.stop_count));
    if (pit.stop_count > 0) {
        w.text(" (");
        const std::uint32_t shown = pit.stop_count < pit.stop_percent.size() ? pit.stop_count : 4;
        for (std::uint32_t k = 0; k < shown; ++k) print(out, "%s%d%%", k == 0 ? "" : ", ", pit.stop_percent[k]);
        if (pit.stop_count > shown) w.text(", ...");
        w.text(")");
        print(out, "  (pitstops done: %d)", as_int(pit.pitstops_done));
    } else if (pit.pitstops_done > 0) {
        print(out, "  (pitstops done: %d)", as_int(pit.pitstops_done));
    }
    w.text("\n");
}

}  // namespace

void write_text_report(const FileFacts& facts, OutputSink& out, const TextOptions& options) {
    TextWriter w(out, options);
    if (facts.checksum_mismatch) w.text("Warning: checksum error\n");
    if (facts.status == FileStatus::ignored) return;
    if (facts.status == FileStatus::refused) {
        // A refusal quotes the file's name as it was given.
        print(out, "*** %s\n", facts.refusal.c_str());
        return;
    }
    write_session(w, facts);
    switch (facts.end) {
        case ReportEnd::session_not_started: w.text("  Session has not been started yet\n"); return;
        case ReportEnd::player_car_not_found: w.text("  Player's car not found\n"); return;
        case ReportEnd::controller_log_past_image: write_car(w, facts); return;
        case ReportEnd::complete: break;
    }
    write_car(w, facts);
    write_controller(w, *facts.controller);
    w.text("  Setup:\n");
    write_setup(w, *facts.setup);
}

void write_internal_error(OutputSink& out, int code) {
    print(out,
          "\n*** Internal error! Error code %d\n"
          "Please report this error to the author by sending the error code above and\n"
          "the hotlap/saved game that caused it to %.*s\n",
          code, static_cast<int>(kContactAddress.size()), kContactAddress.data());
}

}  // namespace pitwise
