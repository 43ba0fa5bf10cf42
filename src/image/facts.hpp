// The facts of one file: a plain record of every value its report shows,
// filled from bounded reads of the file's bytes and image. Writers (text,
// JSON, CSV) take this record and never the image.
//
// Names from the image (driver, team, engine) are kept as the game stores
// them, in ISO 8859-1; the names of the constant tables (track, session, aids,
// ...) are ISO 8859-1 too (track 14, "N\xFCrburgring"). Times are raw counts
// of milliseconds; a count with any of its top four bits set means no time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pitwise {

inline constexpr std::uint32_t kNoTimeBits = 0xF0000000u;
constexpr bool is_time(std::uint32_t raw) { return (raw & kNoTimeBits) == 0; }

// What became of a file as a whole.
enum class FileStatus {
    ignored,   // nothing is reported: 32 bytes or fewer, no room for the trailer, or cut short while read
    refused,   // refused with `refusal` as its one text
    reported,  // its report was made (maybe ending early: see ReportEnd)
};

// Where a report ends.
enum class ReportEnd {
    complete,
    session_not_started,        // after the session summary
    player_car_not_found,       // after the session summary
    controller_log_past_image,  // after the car summary: the log runs past the image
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
    bool is_race = false;               // session mode 0x80
    bool is_timed_session = false;      // neither the race nor unlimited practise: minutes and time left
    std::uint32_t race_distance_percent = 0;  // race only
    std::uint32_t race_laps_done = 0;         // race only
    std::uint32_t race_laps_total = 0;        // race only
    std::uint32_t session_minutes = 0;        // timed sessions only
    std::uint32_t session_time_left = 0;      // timed sessions only (the report shows it in hex)
    bool weather_custom = false;
    std::uint32_t rain_probability = 0;       // custom weather only
    bool session_started = false;
};

struct LapTimes {
    std::uint32_t split1 = 0;  // the splits are shown only when split1 is not 0
    std::uint32_t split2 = 0;
    std::uint32_t lap = 0;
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
};

// A hotlap's time: the lap of car block 0's record of the player's car.
struct HotlapTimes {
    bool lap_car_found = false;     // false: "-:--.---", no splits
    bool from_fastest_lap = false;  // the first lap set held no time, the fastest lap is shown
    LapTimes times;
};

// A saved game's times.
struct SavedGameTimes {
    bool race = false;                   // the race fields below hold values
    std::uint32_t race_laps_done = 0;
    std::uint32_t race_time = 0;
    std::int32_t race_position = 0;      // 1-based
    std::int32_t laps_completed = 0;
    std::uint32_t qualifying_time = 0;   // 0: none ("n/a")
    std::int32_t grid_position = 0;      // 1-based; 0: not on the grid
    LapTimes fastest;
    std::int32_t fastest_lap_position = 0;  // 1-based; 0: not in the fastest-lap order
};

struct AidFacts {
    std::string_view name;       // "Auto Brake", ...
    bool enabled = false;
    bool available = false;
    std::string_view state;      // "on", "on?", "off" or "---"
    bool logged = false;         // the controller log marks the aid as used ("*")
};

struct ControlFacts {
    std::string_view name;       // "Clutch", "Brake", "Throttle", "Steering"
    bool analog_device = false;
    bool analog_mode = false;
    std::uint32_t lsz_percent = 0;  // shown only in analog mode
};

struct ControllerFacts {
    std::array<AidFacts, 8> aids{};          // F1..F8
    std::array<ControlFacts, 4> controls{};  // each on the line of aids 2j and 2j+1
    std::uint32_t sh_percentage = 0;
    std::uint32_t max_lock_raw = 0;
    std::uint32_t max_lock = 0;              // (raw * 4096 + 5825) / 11650
    std::uint32_t rwcs_percent = 0;
};

struct PitStrategy {
    bool automatic = false;
    std::uint32_t stop_count = 0;
    std::array<std::uint8_t, 4> stop_percent{};  // the first min(count, 4) are shown
    std::uint32_t pitstops_done = 0;
};

struct SetupFacts {
    bool stored = false;       // false: "No setup stored for car id ... at track ..."
    std::uint32_t car_id = 0;  // of the player's car, for that message
    std::int32_t track = 0;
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

struct FileFacts {
    FileStatus status = FileStatus::ignored;
    std::string refusal;          // the one text of a refused file
    bool checksum_mismatch = false;

    // The rest holds values only for a reported file.
    ReportEnd end = ReportEnd::complete;
    SessionFacts session;
    std::optional<CarFacts> car;               // from "player's car found" on
    HotlapTimes hotlap_times;                  // a hotlap's car
    SavedGameTimes saved_game_times;           // a saved game's car
    std::optional<ControllerFacts> controller;  // a complete report
    std::optional<SetupFacts> setup;            // a complete report
};

// The texts of the aids and states, in F1..F8 order, for writers that need
// the list without a file.
inline constexpr std::array<std::string_view, 8> kAidNames = {
    "Auto Brake", "Auto Gear", "Spin Recovery", "Indestructible",
    "Best Line",  "Best Gear", "Throttle Help", "Steering Help"};
inline constexpr std::array<std::string_view, 4> kControlNames = {"Clutch", "Brake", "Throttle", "Steering"};

}  // namespace pitwise
