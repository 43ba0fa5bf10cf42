// The text report of a file, written from its facts. Only this file knows
// the layout of the text.
#include <string_view>

#include "base/number_text.hpp"
#include "base/print.hpp"
#include "base/text_encoding.hpp"
#include "pitwise/pitwise.hpp"
#include "report/fact_texts.hpp"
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
        if (!options_.stored_text_utf8 && !options_.visible_controls) {
            out_.write(latin1);
            return;
        }
        std::string_view text = latin1;
        if (options_.visible_controls) {
            visible_.assign(latin1);
            for (char& c : visible_) {
                if (is_control(static_cast<unsigned char>(c))) c = '?';
            }
            text = visible_;
        }
        if (!options_.stored_text_utf8) {
            out_.write(text);
            return;
        }
        scratch_.clear();
        append_latin1_as_utf8(scratch_, text);
        out_.write(scratch_);
    }

private:
    // C0 controls, DEL and the C1 controls of ISO 8859-1.
    static bool is_control(unsigned char c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

    OutputSink& out_;
    const TextOptions& options_;
    std::string scratch_;
    std::string visible_;
};

int as_int(std::uint32_t value) { return static_cast<int>(value); }

void write_session(TextWriter& w, const ReportFacts& report) {
    const SessionFacts& s = report.session;
    OutputSink& out = w.out();
    print(out, " GP3 %s  %s for ", release_text(s.release).c_str(), s.is_hotlap ? "Hotlap" : "Saved game");
    w.stored(s.track_name);
    w.text("\n");
    print(out, "  Level: %.*s %c      Frame rate: %s FPS\n", static_cast<int>(s.level_name.size()),
          s.level_name.data(), s.level_variant_char, frame_rate_text(s.frame_rate).c_str());
    print(out, "  Race type: %.*s   Session: %.*s", static_cast<int>(s.race_type_name.size()),
          s.race_type_name.data(), static_cast<int>(s.session_name.size()), s.session_name.data());
    if (s.race) {
        print(out, " (%d%%, ", as_int(s.race->distance_percent));
        // The laps done show only when the session has started and no player's car is found.
        if (report.end == ReportEnd::player_car_not_found) print(out, "%d/", as_int(s.race->laps_done));
        print(out, "%d laps)", as_int(s.race->laps_total));
    } else if (s.timed) {
        print(out, " (%d mins; %s left)", as_int(s.timed->minutes), time_left_text(*s.timed).c_str());
    }
    w.text("\n");
    w.text(s.rain_percent ? "  Weather type: Custom" : "  Weather type: Realistic");
    if (s.rain_percent) print(out, "   Probability of rain: %d%%", as_int(*s.rain_percent));
    w.text("\n");
}

// The two split texts, when the lap has them.
void write_splits(TextWriter& w, const LapTimes& times) {
    if (!times.splits) return;
    print(w.out(), " (split1 %s, split2 %s)", lap_time_text(times.splits->split1).c_str(),
          lap_time_text(times.splits->split2).c_str());
}

void write_car(TextWriter& w, const CarFacts& car) {
    OutputSink& out = w.out();
    print(out, " Car #%d, %sdriven by ", as_int(car.number), car.found_by_search ? "was " : "");
    w.stored(car.driver);
    w.text(" (");
    w.stored(car.team);
    w.text(" - ");
    w.stored(car.engine);
    w.text(")\n");
    print(out, "  Power: %d BHP, weight %s kg, fuel laps: %s\n", car.power_bhp, fixed_text(car.weight_kg, 0).c_str(),
          fixed_text(car.fuel_laps, 1).c_str());
    if (const HotlapTimes* hotlap = std::get_if<HotlapTimes>(&car.times)) {
        const LapTimes lap = hotlap_lap_shown(*hotlap);
        w.text("  Lap time: ");
        w.text(lap_time_text(lap.lap).view());
        write_splits(w, lap);
        w.text("\n");
        return;
    }
    const SavedGameTimes& t = std::get<SavedGameTimes>(car.times);
    if (t.race) {
        const RaceResult& race = *t.race;
        print(out,
              "  Race time after %d lap(s): %s pos %d, %d lap(s) completed\n"
              "  Qualify lap time: %-8s pos %d on grid\n",
              as_int(race.laps_done), race_time_text(race.time).c_str(), race.position, race.laps_completed,
              race.qualifying_time ? lap_time_text(*race.qualifying_time).c_str() : "n/a", race.grid_position);
    }
    w.text("  Fastest lap time: ");
    w.text(lap_time_text(t.fastest.lap).view());
    print(out, " pos %d", t.fastest_lap_position);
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
        } else if (control.lsz_percent) {
            print(out, "%8s: %d%%\n", "lsz", as_int(*control.lsz_percent));
        } else {
            w.text("\n");
        }
    }
    print(out, "     %-14s: %3d%%             max lock: %-2d      rwcs: %d%%\n", "SH percentage",
          as_int(c.sh_percent), as_int(c.max_lock), as_int(c.rwcs_percent));
}

void write_setup(TextWriter& w, const SetupFacts& s) {
    OutputSink& out = w.out();
    print(out, "  %d,%d  %s  %d,%d,%d,%d,%d,%d  %.*s\n", s.leading_pair[0], s.leading_pair[1], balance_text(s).c_str(),
          s.row_of_six[0], s.row_of_six[1], s.row_of_six[2], s.row_of_six[3], s.row_of_six[4], s.row_of_six[5],
          static_cast<int>(s.lmh_name.size()), s.lmh_name.data());
    print(out, "  ARB: F %s R %s     Tyre type: %.*s", arb_front_text(s).c_str(), arb_rear_text(s).c_str(),
          static_cast<int>(s.tyre_name.size()), s.tyre_name.data());
    if (s.current_tyre != s.tyre_type) {
        print(out, " (current: %.*s)", static_cast<int>(s.current_tyre_name.size()), s.current_tyre_name.data());
    }
    w.text("\n");
    // Wheels 2 and 3 on the first line, 0 and 1 on the second.
    constexpr std::size_t kWheelOrder[] = {2, 3, 0, 1};
    for (const std::size_t wheel : kWheelOrder) {
        print(out, "  %s%s", wheel_text(s, wheel).c_str(), wheel % 2 == 1 ? "\n" : "");
    }
    if (!s.pit_strategy) return;
    const PitStrategy& pit = *s.pit_strategy;
    print(out, "  %sstop strategy: %d stops", pit.automatic ? "Automatic pit" : "Pit", as_int(pit.stop_count));
    if (pit.stop_count > 0) {
        print(out, " (%s)", stop_percents_text(pit).c_str());
        print(out, "  (pitstops done: %d)", as_int(pit.pitstops_done));
    } else if (pit.pitstops_done > 0) {
        print(out, "  (pitstops done: %d)", as_int(pit.pitstops_done));
    }
    w.text("\n");
}

}  // namespace

void write_text_report(const FileFacts& facts, std::string_view name, OutputSink& out, const TextOptions& options) {
    TextWriter w(out, options);
    if (facts.checksum_mismatch) w.text("Warning: checksum error\n");
    if (const Refusal* refusal = facts.refusal()) {
        // A refusal quotes the file's name as it was given, whatever bytes it
        // holds (a NUL included): the text goes in for the "%s" unformatted.
        constexpr std::string_view kRefusalLine = "*** %s\n";
        const std::size_t hole = kRefusalLine.find("%s");
        w.text(kRefusalLine.substr(0, hole));
        w.text(refusal_text(*refusal, name));
        w.text(kRefusalLine.substr(hole + 2));
        return;
    }
    const ReportFacts* report = facts.report();
    if (report == nullptr) return;  // ignored
    write_session(w, *report);
    switch (report->end) {
        case ReportEnd::session_not_started:
        case ReportEnd::player_car_not_found:
            print(out, "  %s\n", report_end_text(*report).c_str());
            return;
        case ReportEnd::controller_log_past_image: write_car(w, *report->car); return;
        case ReportEnd::complete:
        case ReportEnd::no_setup_stored: break;
    }
    write_car(w, *report->car);
    write_controller(w, *report->controller);
    w.text("  Setup:\n");
    if (report->setup) write_setup(w, *report->setup);
    else print(out, "  %s\n", report_end_text(*report).c_str());
}

}  // namespace pitwise
