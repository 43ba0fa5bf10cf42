/*
 * Decodes an image into one ReportFacts record, in the order a report is told: session, player's
 * car, controller, setup. read_report_facts drives the readers, and a stage that cannot go on sets
 * the end and returns what is filled so far. A saved game takes everything about the player from
 * car block 0; a hotlap takes the car from block 1 but its lap times from block 0. The log scan
 * does no bounds check of its own, so the log must be found to fit before the controller is read.
 */
#include "image/facts_reader.hpp"

#include <array>

#include "image/car_block.hpp"
#include "image/controller_log.hpp"
#include "image/field_reader.hpp"
#include "image/name_tables.hpp"
#include "image/setup_store.hpp"

namespace pitwise {
namespace {

// Bits of the enabled and available words, and of a log sample's aid_bits
// (0: the aid is not logged), for F1..F8.
constexpr std::array<std::uint16_t, 8> kAidMasks = {0x0001, 0x0002, 0x0004, 0x0008,
                                                    0x0100, 0x0200, 0x0010, 0x0020};
// Runs parallel to kAidMasks, but the bits follow another order: entry 6 pairs word bit 0x0010
// with log bit 0x01, entry 7 pairs 0x0020 with 0x08. A change to one table needs the same entry
// changed in the other.
constexpr std::array<std::uint8_t, 8> kAidLogMasks = {0x80, 0x40, 0x20, 0x10, 0x00, 0x00, 0x01, 0x08};
// Must equal kAidMasks[7], or the car's own steering flag would switch on a different aid.
constexpr std::uint16_t kSteeringHelpMask = 0x0020;
constexpr std::uint8_t kAssistSteeringHelp = 0x20;

// Each front value is ten times the rear value at the same index: index 7 gives 550 here and 5500
// in the front table.
constexpr std::array<std::int32_t, 11> kArbRearValues = {0, 50, 100, 150, 200, 300, 400, 550, 750, 1000, 1250};
constexpr std::array<std::int32_t, 11> kArbFrontValues = {0,    500,  1000, 1500, 2000, 3000,
                                                          4000, 5500, 7500, 10000, 12500};

// The index comes raw from a setup record and can be any 16-bit value, so one past the last entry
// gives none instead of a read outside the table.
std::optional<std::int32_t> table_value(const std::array<std::int32_t, 11>& values, std::uint32_t index) {
    if (index < values.size()) return values[index];
    return std::nullopt;
}

SessionFacts read_session(const ImageLayout& layout) {
    const GameImage image = layout.image;
    SessionFacts s;
    s.release = layout.release;
    s.release_forced = layout.release_forced;
    s.is_hotlap = layout.is_hotlap;
    s.track_index = track_index(image);
    s.track_name = track_name(s.track_index);
    s.level = level(image);
    s.level_name = level_name(s.level);
    s.level_variant = level_variant(image);
    s.level_variant_char = level_variant_char(s.level_variant);
    s.frame_rate_divisor = frame_rate_divisor(image);
    s.frame_rate = frame_rate(image);
    s.race_type = race_type(image);
    s.race_type_name = race_type_name(s.race_type);
    s.session_mode = session_mode(image);
    s.session_name = session_name(s.session_mode);
    // At most one of the two is filled: a race sets race, unlimited practice sets neither, and
    // every other mode, unknown ones included, counts as timed.
    if (s.session_mode == kSessionRace) {
        s.race = RaceSession{race_distance_percent(image), race_laps_done(image), race_laps_total(image)};
    } else if (s.session_mode != kSessionUnlimitedPractice) {
        s.timed = TimedSession{session_minutes(image), session_time_left(image)};
    }
    // Without custom weather the rain value is left unset, so a writer can tell it from a
    // probability of 0.
    if (weather_custom(image) != 0) s.rain_percent = rain_probability(image);
    s.session_started = session_started(image) != 0;
    return s;
}

HotlapTimes read_hotlap_times(const std::optional<CarRecord>& lap_time_car) {
    HotlapTimes t;
    if (!lap_time_car) return t;  // no record in car block 0 holds the lap
    const LapTimes preferred = lap_times_a(*lap_time_car);
    // A lap with any of its top four bits set, such as 0x80000000, is no time and gives way to the
    // fastest lap. A lap of 0 passes as a time and stays. The whole LapTimes is swapped, so splits
    // and lap belong to the same lap.
    t.from_fastest_lap = !is_time(preferred.lap);
    t.lap = t.from_fastest_lap ? fastest_lap_times(*lap_time_car) : preferred;
    return t;
}

SavedGameTimes read_saved_game_times(GameImage image, const CarRecord& player) {
    SavedGameTimes t;
    const std::uint8_t id = car_id_byte(player);
    // The order index is 0-based and -1 for a car not listed, so adding 1 gives position 1 for the
    // first entry and 0 for none.
    t.fastest_lap_position = order_position(fastest_lap_order(image), id) + 1;
    if (session_mode(image) == kSessionRace) {
        RaceResult race;
        race.laps_done = race_laps_done(image);
        race.time = race_time(image, id);
        // The record holds twice the 0-based position: 0 is first place, 6 is fourth.
        race.position = static_cast<std::int32_t>((race_position_x2(player) >> 1) + 1);
        const std::uint32_t counter = lap_counter(player);
        // The counter runs one ahead of the completed laps: 12 means 11. Zero is kept apart
        // because subtracting from it would wrap to 4294967295.
        race.laps_completed = static_cast<std::int32_t>(counter == 0 ? 0 : counter - 1);
        const std::uint32_t qualifying = qualifying_time(image, id);
        if (qualifying != 0) race.qualifying_time = qualifying;  // 0: no qualifying lap
        race.grid_position = order_position(grid_order(image), id) + 1;
        t.race = race;
    }
    t.fastest = fastest_lap_times(player);
    return t;
}

CarFacts read_car(const ImageLayout& layout, const CarRecord& player, bool found_by_search,
                  const std::optional<CarRecord>& lap_time_car) {
    const GameImage image = layout.image;
    CarFacts car;
    car.found_by_search = found_by_search;
    car.car_id_byte = car_id_byte(player);
    // The byte also carries the player marks in bits 6 and 7, so 0x85 is car id 5.
    car.car_id = car_id_of(car.car_id_byte);
    car.number = car_number(image, car.car_id_byte);
    const std::uint8_t team = team_index(car.car_id_byte);
    car.driver = driver_name(image, car.car_id_byte);
    car.team = team_name(image, team);
    car.engine = engine_name(image, team);
    car.power_raw = power_raw(player);
    // The shift divides by 512 and drops the fraction: raw 16384 gives 409600 >> 9 = 800 bhp.
    car.power_bhp = static_cast<std::int32_t>((car.power_raw * 25) >> 9);
    car.weight_lb = weight_lb(player);
    car.weight_kg = car.weight_lb * 0.45359;
    car.fuel_x64 = fuel_x64(player);
    // 0.015625 is exactly 1/64, so no rounding creeps in: 96 gives 1.5 laps.
    car.fuel_laps = car.fuel_x64 * 0.015625;
    if (layout.is_hotlap) {
        // lap_time_car may be empty although the player's car was found; the times then keep their
        // defaults.
        car.times = read_hotlap_times(lap_time_car);
    } else {
        car.times = read_saved_game_times(image, player);
    }
    return car;
}


// True when some sample has the aid's bit clear; the scan stops at the first.
bool log_marks_aid(const ImageLayout& layout, const ControllerLog& log, std::uint8_t log_mask) {
    // Without this test an unlogged aid would be marked by the first sample, since anything masked
    // with 0 is 0.
    if (log_mask == 0) return false;
    // An empty log marks no aid. An aid whose bit is set throughout costs a full scan.
    for (std::uint32_t k = 0; k < log.count; ++k) {
        if ((controller_sample(layout, log, k).aid_bits & log_mask) == 0) return true;
    }
    return false;
}

// The "lsz" percentage of control j (0 clutch, 1 brake, 2 throttle, 3 steering).
std::uint32_t lsz_percent_of(const CarRecord& car, int control) {
    switch (control) {
        case 0: return car.bytes.u8(car_offsets::kLszClutch);
        case 1: return car.bytes.u8(car_offsets::kLszBrake);
        case 2: return car.bytes.u8(car_offsets::kLszThrottle);
        case 3: return car.bytes.u8(car_offsets::kLszSteering);
        default: return 0;
    }
}

ControllerFacts read_controller(const ImageLayout& layout, const CarRecord& player, const ControllerLog& log) {
    ControllerFacts c;
    // A hotlap keeps its enabled aids in word 1, a saved game in word 0.
    std::uint32_t enabled_word = aids_enabled(layout, layout.is_hotlap ? 1 : 0);
    // Steering help counts as enabled when either the word or the car's own flag says so. The
    // available word is not touched, so the aid can end up as "on?".
    if (assist_flags(player) & kAssistSteeringHelp) enabled_word |= kSteeringHelpMask;
    const std::uint32_t available_word = aids_available(layout.image);
    for (int i = 0; i < 8; ++i) {
        AidFacts& aid = c.aids[static_cast<std::size_t>(i)];
        aid.name = aid_name(i);
        aid.enabled = (enabled_word & kAidMasks[static_cast<std::size_t>(i)]) != 0;
        aid.available = (available_word & kAidMasks[static_cast<std::size_t>(i)]) != 0;
        aid.state = aid_state_text(aid.enabled, aid.available);
        aid.logged = log_marks_aid(layout, log, kAidLogMasks[static_cast<std::size_t>(i)]);
    }
    const std::uint8_t modes = controller_modes(player);
    for (int j = 0; j < 4; ++j) {
        ControlFacts& control = c.controls[static_cast<std::size_t>(j)];
        control.name = kControlNames[static_cast<std::size_t>(j)];
        // The high half of the byte tells the device and the low half the mode, one bit per
        // control: for the throttle, j = 2, these are 0x40 and 0x04.
        control.analog_device = (modes & (0x10u << j)) != 0;
        control.analog_mode = (modes & (1u << j)) != 0;
        if (control.analog_mode) control.lsz_percent = lsz_percent_of(player, j);
    }
    c.sh_percent = sh_percentage(player);
    c.max_lock_raw = max_lock_raw(player);
    c.max_lock = max_lock_of(c.max_lock_raw);
    c.rwcs_percent = rwcs_percent(player);
    return c;
}

std::optional<SetupFacts> read_setup(const ImageLayout& layout, const CarRecord& player) {
    const GameImage image = layout.image;
    const std::optional<SetupInUse> setup = setup_in_use(image, car_id_byte(player));
    // No stored setup is an ordinary outcome, which the caller turns into its own report end.
    if (!setup) return std::nullopt;
    SetupFacts s;
    const ByteView r = setup->record.bytes;
    for (std::size_t k = 0; k < s.leading_pair.size(); ++k) s.leading_pair[k] = r.u8(setup_offsets::kLeadingPair + k);
    for (std::size_t k = 0; k < s.row_of_six.size(); ++k) s.row_of_six[k] = r.u8(setup_offsets::kRowOfSix + k);
    s.rear_front_balance = r.u8(setup_offsets::kRearFrontBalance);
    // The balance counts eighths of a percent away from an even split, and the two shares sum to
    // 100: 12 gives 51.5 rear and 48.5 front.
    s.rear_percent = 50 + s.rear_front_balance * 0.125;
    s.front_percent = 50 - s.rear_front_balance * 0.125;
    s.lmh_setting = r.u8(setup_offsets::kLmhSetting);
    s.lmh_name = lmh_name(s.lmh_setting);
    s.arb_front_index = r.u16(setup_offsets::kArbFrontIndex);
    s.arb_front = arb_front_value(s.arb_front_index);
    s.arb_rear_index = r.u16(setup_offsets::kArbRearIndex);
    s.arb_rear = arb_rear_value(s.arb_rear_index);
    s.tyre_type = r.u8(setup_offsets::kTyreType);
    s.tyre_name = tyre_name(s.tyre_type);
    // Read from the car, not the setup, so it can differ from tyre_type once the car runs on
    // another compound.
    s.current_tyre = tyre_compound(player);
    s.current_tyre_name = tyre_name(s.current_tyre);
    for (int row = 0; row < 7; ++row) {
        for (int wheel = 0; wheel < 4; ++wheel) {
            s.wheel_table[static_cast<std::size_t>(row)][static_cast<std::size_t>(wheel)] =
                wheel_value(setup->record, row, wheel);
        }
    }
    if (session_mode(image) != kSessionRace) return s;

    PitStrategy pit;
    pit.automatic = auto_pit(setup->slot) != 0;
    // Count and list must come from the same plan, so the one flag picks both offsets.
    const std::size_t count_offset = pit.automatic ? setup_offsets::kAutoPitStopCount : setup_offsets::kPitStopCount;
    const std::size_t list_offset = pit.automatic ? setup_offsets::kAutoPitStopPercent : setup_offsets::kPitStopPercent;
    pit.stop_count = r.u8(count_offset);
    static_assert(PitStrategy::kStopRoom == kStopRoom);
    // stop_count keeps the stored number even when it exceeds the room for percentages;
    // shown_stops() bounds the loop, so the count must be set before it.
    for (std::uint32_t k = 0; k < pit.shown_stops(); ++k) pit.stop_percent[k] = r.u8(list_offset + k);
    pit.pitstops_done = pitstops_done(player);
    s.pit_strategy = pit;
    return s;
}

}  // namespace

std::string_view aid_state_text(bool enabled, bool available) {
    if (enabled) return available ? "on" : "on?";
    return available ? "off" : "---";
}

std::optional<std::int32_t> arb_front_value(std::uint32_t index) { return table_value(kArbFrontValues, index); }
std::optional<std::int32_t> arb_rear_value(std::uint32_t index) { return table_value(kArbRearValues, index); }

ReportFacts read_report_facts(const ImageLayout& layout, bool field) {
    ReportFacts facts;
    const PlayerCars cars = resolve_player_cars(layout);
    // The reference points into cars, which therefore has to outlive every use of player below.
    const std::optional<CarRecord>& player = layout.is_hotlap ? cars.block1 : cars.block0;
    facts.session = read_session(layout);
    // Read before the early returns, so a saved game still gets its field when the session has not
    // started or the player's car is missing.
    if (field && !layout.is_hotlap) facts.field = read_field(layout);
    if (!facts.session.session_started) {
        facts.end = ReportEnd::session_not_started;
        return facts;
    }
    if (!player) {
        facts.end = ReportEnd::player_car_not_found;
        return facts;
    }
    facts.car = read_car(layout, *player, cars.found_by_search, cars.block0);
    const ControllerLog log = locate_controller_log(layout);
    // A damaged hotlap header can give a count far past the image. Stopping here keeps the car
    // facts and leaves controller and setup unset.
    if (!controller_log_fits(layout, log)) {
        facts.end = ReportEnd::controller_log_past_image;
        return facts;
    }
    facts.controller = read_controller(layout, *player, log);
    facts.setup = read_setup(layout, *player);
    // A missing setup changes only the end; the session, car and controller facts all stand.
    facts.end = facts.setup ? ReportEnd::complete : ReportEnd::no_setup_stored;
    return facts;
}

}  // namespace pitwise
