// The facts of one file: a plain record of every value its report shows,
// filled from bounded reads of the file's bytes and image. Writers (text,
// JSON, CSV, the board) take this record and never the image.
//
// The record's shape says what a file holds: a file is ignored, refused or
// reported (one alternative each); a hotlap's car has a hotlap's times and a
// saved game's car a saved game's; a value that a file may lack is optional.
// The rules that decide what a report shows (splits only when split 1 is not
// 0, at most four pit stops, no qualifying time) are applied here, once.
//
// Names from the image (driver, team, engine) are kept as the game stores
// them, in ISO 8859-1; the names of the constant tables (track, session, aids,
// ...) are ISO 8859-1 too (track 14, "N\xFCrburgring"). Times are raw counts
// of milliseconds; a count with any of its top four bits set means no time.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "pitwise/field.hpp"
#include "pitwise/refusal.hpp"

namespace pitwise {

inline constexpr std::uint32_t kNoTimeBits = 0xF0000000u;
constexpr bool is_time(std::uint32_t raw) { return (raw & kNoTimeBits) == 0; }

// Nothing is reported: 32 bytes or fewer, no room for the trailer, or cut
// short while read.
struct Ignored {};

// Where a report ends.
enum class ReportEnd {
    complete,
    no_setup_stored,            // complete, but the setup store has no setup for the car
    session_not_started,        // after the session summary
    player_car_not_found,       // after the session summary
    controller_log_past_image,  // after the car summary: the log runs past the image
};

struct RaceSession {
    std::uint32_t distance_percent = 0;
    std::uint32_t laps_done = 0;
    std::uint32_t laps_total = 0;
};

// A session that is neither the race nor unlimited practise.
struct TimedSession {
    std::uint32_t minutes = 0;
    std::uint32_t time_left = 0;  // the report shows it in hex
};

struct SessionFacts {
    std::int32_t release = 0;  // in hundredths: 100, 113, or the value given with -z
    bool release_forced = false;
    bool is_hotlap = false;
    std::int32_t track_index = 0;
    std::string_view track_name;        // "???" outside 0..15
    std::uint32_t level = 0;
    std::string_view level_name;        // "Unknown" outside 0..4
    std::uint32_t level_variant = 0;
    char level_variant_char = '-';      // "-/~?" by variant & 3
    std::uint32_t frame_rate_divisor = 0;
    double frame_rate = 0;              // 256 / divisor frames per second; infinite for 0
    std::int32_t race_type = 0;
    std::string_view race_type_name;    // "???" outside 0..4
    std::uint8_t session_mode = 0;
    std::string_view session_name;      // "Unknown" for other modes
    std::optional<RaceSession> race;    // session mode 0x80
    std::optional<TimedSession> timed;
    std::optional<std::uint32_t> rain_percent;  // custom weather only (realistic weather has none)
    bool session_started = false;
};

struct Splits {
    std::uint32_t split1 = 0;
    std::uint32_t split2 = 0;
};

struct LapTimes {
    std::uint32_t lap = 0;
    std::optional<Splits> splits;  // none when split 1 is 0: the report leaves them out
};

// A hotlap's time: the lap of car block 0's record of the player's car.
struct HotlapTimes {
    std::optional<LapTimes> lap;    // none: no record in car block 0 holds it ("-:--.---")
    bool from_fastest_lap = false;  // the first lap set held no time: the fastest lap is shown
};

// A saved game's race result (a race only).
struct RaceResult {
    std::uint32_t laps_done = 0;
    std::uint32_t time = 0;
    std::int32_t position = 0;        // 1-based
    std::int32_t laps_completed = 0;
    std::optional<std::uint32_t> qualifying_time;  // none: no qualifying lap ("n/a")
    std::int32_t grid_position = 0;   // 1-based; 0: not on the grid
};

struct SavedGameTimes {
    std::optional<RaceResult> race;
    LapTimes fastest;
    std::int32_t fastest_lap_position = 0;  // 1-based; 0: not in the fastest-lap order
};

struct CarFacts {
    bool found_by_search = false;  // no car block named the player's car: the first marked record
    std::uint8_t car_id_byte = 0;  // with the player marks in bits 6 and 7
    std::uint32_t car_id = 0;      // car_id_byte & 0x3F
    std::uint32_t number = 0;
    std::string driver;  // ISO 8859-1
    std::string team;
    std::string engine;
    std::uint32_t power_raw = 0;
    std::int32_t power_bhp = 0;   // (raw * 25) >> 9
    std::uint32_t weight_lb = 0;
    double weight_kg = 0;         // weight_lb * 0.45359 (the report rounds it to whole kg)
    std::uint32_t fuel_x64 = 0;
    double fuel_laps = 0;         // fuel_x64 / 64 (the report shows one decimal)
    std::variant<HotlapTimes, SavedGameTimes> times;
};

struct AidFacts {
    std::string_view name;       // "Auto Brake", ...
    bool enabled = false;
    bool available = false;
    std::string_view state;      // "on", "on?", "off" or "---"
    bool logged = false;         // the controller log marks the aid as used ("*")
    // On in the board's sense: its state is on (or on?), or the log marks it.
    bool in_use() const { return enabled || logged; }
};

struct ControlFacts {
    std::string_view name;       // "Clutch", "Brake", "Throttle", "Steering"
    bool analog_device = false;
    bool analog_mode = false;
    std::optional<std::uint32_t> lsz_percent;  // analog mode only
};

struct ControllerFacts {
    std::array<AidFacts, 8> aids{};          // F1..F8
    std::array<ControlFacts, 4> controls{};  // each on the line of aids 2j and 2j+1
    std::uint32_t sh_percent = 0;
    std::uint32_t max_lock_raw = 0;
    std::uint32_t max_lock = 0;              // (raw * 4096 + 5825) / 11650
    std::uint32_t rwcs_percent = 0;
};

struct PitStrategy {
    static constexpr std::uint32_t kStopRoom = 4;  // the setup record has room for four stops
    bool automatic = false;
    std::uint32_t stop_count = 0;
    std::array<std::uint8_t, kStopRoom> stop_percent{};  // the first shown_stops() hold values
    std::uint32_t pitstops_done = 0;
    // A larger count shows the four stored, then "...".
    std::uint32_t shown_stops() const { return std::min(stop_count, kStopRoom); }
};

struct SetupFacts {
    std::array<std::uint8_t, 2> leading_pair{};
    std::array<std::uint8_t, 6> row_of_six{};
    std::uint32_t rear_front_balance = 0;  // eighths of a percent
    double rear_percent = 50;              // 50 + balance / 8
    double front_percent = 50;             // 50 - balance / 8
    std::uint32_t lmh_setting = 0;
    std::string_view lmh_name;             // "Low", "Medium", "High" or "???"
    std::uint32_t arb_front_index = 0;
    std::optional<std::int32_t> arb_front;  // none past the table ("?????")
    std::uint32_t arb_rear_index = 0;
    std::optional<std::int32_t> arb_rear;   // none past the table ("????")
    std::uint8_t tyre_type = 0;
    std::string_view tyre_name;
    std::uint8_t current_tyre = 0;          // the car's compound now
    std::string_view current_tyre_name;
    std::array<std::array<std::uint8_t, 4>, 7> wheel_table{};  // [row][wheel 0..3]
    std::optional<PitStrategy> pit_strategy;  // a race only
};

// A reported file: the session summary always; the car from "player's car
// found" on; the controller and (when stored) the setup in a complete report.
struct ReportFacts {
    ReportEnd end = ReportEnd::complete;
    SessionFacts session;
    std::optional<CarFacts> car;
    std::optional<ControllerFacts> controller;  // complete and no_setup_stored
    std::optional<SetupFacts> setup;            // complete only
    std::optional<FieldFacts> field;            // a saved game's, however far its report goes; none for a hotlap
};

// XXH3-128 of the game image (the unpacked body), high half first: the same
// for a file and a re-packed copy of it, on every platform.
using ImageDigest = std::array<std::uint8_t, 16>;

struct FileFacts {
    bool checksum_mismatch = false;
    std::optional<ImageDigest> image_digest;  // every file whose image was read
    std::variant<Ignored, Refusal, ReportFacts> outcome;

    bool ignored() const { return std::holds_alternative<Ignored>(outcome); }
    const Refusal* refusal() const { return std::get_if<Refusal>(&outcome); }
    const ReportFacts* report() const { return std::get_if<ReportFacts>(&outcome); }
    // A report that ends where the text report stops the run (internal error 1).
    bool stopped() const {
        const ReportFacts* r = report();
        return r != nullptr && r->end == ReportEnd::controller_log_past_image;
    }
};

// The texts of the aids and controls, in F1..F8 order, for writers that need
// the list without a file.
inline constexpr std::array<std::string_view, 8> kAidNames = {
    "Auto Brake", "Auto Gear", "Spin Recovery", "Indestructible",
    "Best Line",  "Best Gear", "Throttle Help", "Steering Help"};
inline constexpr std::array<std::string_view, 4> kControlNames = {"Clutch", "Brake", "Throttle", "Steering"};

}  // namespace pitwise
