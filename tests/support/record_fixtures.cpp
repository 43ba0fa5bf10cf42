#include "support/record_fixtures.hpp"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <variant>

namespace pitwise::testing {
inline namespace record_fixtures {
namespace {

// The values in which the race and the hotlap differ, of the parts both
// fill; what only one of them has, it adds to the record built from these.
struct ReportedValues {
    std::int32_t release;
    std::uint32_t level;
    std::string_view level_name;
    std::uint32_t frame_rate_divisor;
    double frame_rate;
    std::int32_t race_type;
    std::string_view race_type_name;
    std::uint8_t session_mode;
    std::string_view session_name;
    std::uint32_t car_number;  // also its id, with the player's mark 0x80 in its byte
    std::string driver, team, engine;
    std::int32_t power_bhp;
    std::uint32_t weight_lb;
    std::uint32_t fuel_x64;
    std::variant<HotlapTimes, SavedGameTimes> times;
    std::uint8_t aids_on;     // bit i: aid F(i+1) is on (the others off)
    std::size_t logged_aid;   // the aid the controller log marks
    std::uint32_t max_lock;
    std::string_view current_tyre_name;
    ImageDigest digest;
};

// A complete report at track 14 of a car, its controller and its setup.
FileFacts reported_facts(ReportedValues v) {
    ReportFacts r;
    SessionFacts& s = r.session;
    s.release = v.release;
    s.track_index = 14;
    s.track_name = "N\xFCrburgring";
    s.level = v.level;
    s.level_name = v.level_name;
    s.frame_rate_divisor = v.frame_rate_divisor;
    s.frame_rate = v.frame_rate;
    s.race_type = v.race_type;
    s.race_type_name = v.race_type_name;
    s.session_mode = v.session_mode;
    s.session_name = v.session_name;
    s.session_started = true;

    CarFacts car;
    car.car_id_byte = static_cast<std::uint8_t>(0x80 | v.car_number);
    car.car_id = v.car_number;
    car.number = v.car_number;
    car.driver = std::move(v.driver);
    car.team = std::move(v.team);
    car.engine = std::move(v.engine);
    car.power_bhp = v.power_bhp;
    car.weight_lb = v.weight_lb;
    car.weight_kg = v.weight_lb * 0.45359;
    car.fuel_x64 = v.fuel_x64;
    car.fuel_laps = v.fuel_x64 / 64.0;
    car.times = std::move(v.times);
    r.car = std::move(car);

    ControllerFacts c;
    for (std::size_t i = 0; i < 8; ++i) {
        const bool on = ((v.aids_on >> i) & 1u) != 0;
        c.aids[i] = {kAidNames[i], on, true, on ? "on" : "off", i == v.logged_aid};
    }
    c.max_lock = v.max_lock;
    r.controller = c;

    SetupFacts setup;
    setup.leading_pair = {13, 10};
    setup.row_of_six = {20, 18, 14, 11, 9, 6};
    setup.rear_percent = 53.5;
    setup.front_percent = 46.5;
    setup.lmh_name = "Medium";
    setup.arb_front = 3000;
    setup.arb_rear = 150;
    setup.tyre_name = "Soft Drys";
    setup.current_tyre_name = v.current_tyre_name;
    setup.wheel_table[0] = {5, 5, 7, 7};
    setup.wheel_table[6] = {117, 117, 120, 120};
    r.setup = setup;

    FileFacts f;
    f.image_digest = v.digest;
    f.outcome = std::move(r);
    return f;
}

}  // namespace

FileFacts race_facts() {
    SavedGameTimes times;
    times.race = RaceResult{12, 1125927, 5, 12, 84509u, 20};
    times.fastest = LapTimes{88134, Splits{27082, 58106}};
    times.fastest_lap_position = 5;
    FileFacts f = reported_facts({
        .release = 100, .level = 4, .level_name = "Ace", .frame_rate_divisor = 10, .frame_rate = 25.6,
        .race_type = 3, .race_type_name = "Championship Season", .session_mode = 0x80, .session_name = "Race",
        .car_number = 3, .driver = "Cara Castell", .team = "Azure GP", .engine = "Brava V10", .power_bhp = 766,
        .weight_lb = 1322, .fuel_x64 = 1274, .times = times,
        .aids_on = 0x55, .logged_aid = 7, .max_lock = 35, .current_tyre_name = "Hard Drys",
        .digest = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10},
    });
    ReportFacts& r = report_of(f);
    r.session.level_variant = 1;
    r.session.level_variant_char = '/';
    r.session.race = RaceSession{50, 12, 34};
    r.session.rain_percent = 30;
    r.car->power_raw = 15694;

    ControllerFacts& c = *r.controller;
    for (std::size_t i = 0; i < 4; ++i) {
        c.controls[i] = {kControlNames[i], false, true, static_cast<std::uint32_t>(10 * (i + 1))};
    }
    c.sh_percent = 35;
    c.max_lock_raw = 100;
    c.rwcs_percent = 15;

    SetupFacts& setup = *r.setup;
    setup.rear_front_balance = 28;
    setup.lmh_setting = 1;
    setup.arb_front_index = 5;
    setup.arb_rear_index = 3;
    setup.tyre_type = 0;
    setup.current_tyre = 1;
    setup.wheel_table[5] = {45, 45, 52, 52};
    setup.pit_strategy = PitStrategy{true, 6, {50, 30, 20, 10}, 1};
    return f;
}

FileFacts hotlap_facts() {
    FileFacts f = reported_facts({
        .release = 113, .level = 3, .level_name = "Pro", .frame_rate_divisor = 8, .frame_rate = 32,
        .race_type = 1, .race_type_name = "Practise", .session_mode = 0, .session_name = "Unlimited practise",
        .car_number = 7, .driver = "Gia Greystone", .team = "Meridian", .engine = "Dynamo", .power_bhp = 785,
        .weight_lb = 1326, .fuel_x64 = 1422, .times = HotlapTimes{LapTimes{105337, Splits{31204, 70118}}, false},
        .aids_on = 0x03, .logged_aid = 0, .max_lock = 23, .current_tyre_name = "Soft Drys",
        .digest = {0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF},
    });
    ReportFacts& r = report_of(f);
    r.session.is_hotlap = true;
    for (std::size_t i = 0; i < 4; ++i) {
        const bool analog = i % 2 == 0;  // lsz only in analog mode
        r.controller->controls[i] = {kControlNames[i], true, analog,
                                     analog ? std::optional<std::uint32_t>(i == 2 ? 40 : 0) : std::nullopt};
    }
    return f;
}

FileFacts refused_facts(RefusalKind kind, int error_number) {
    FileFacts f;
    Refusal refusal;
    refusal.kind = kind;
    refusal.error_number = error_number;
    f.outcome = refusal;
    return f;
}

namespace {

template <typename T, typename Variant>
T& part(Variant& variant, const char* what) {
    T* found = std::get_if<T>(&variant);
    if (found == nullptr) throw std::logic_error(std::string("the record holds no ") + what);
    return *found;
}

}  // namespace

ReportFacts& report_of(FileFacts& facts) { return part<ReportFacts>(facts.outcome, "report"); }

CarFacts& car_of(FileFacts& facts) {
    ReportFacts& report = report_of(facts);
    if (!report.car) throw std::logic_error("the record holds no car");
    return *report.car;
}

HotlapTimes& hotlap_times_of(FileFacts& facts) { return part<HotlapTimes>(car_of(facts).times, "hotlap times"); }

SavedGameTimes& saved_game_times_of(FileFacts& facts) {
    return part<SavedGameTimes>(car_of(facts).times, "saved game times");
}

RaceResult& race_result_of(FileFacts& facts) {
    SavedGameTimes& times = saved_game_times_of(facts);
    if (!times.race) throw std::logic_error("the record holds no race result");
    return *times.race;
}

}  // namespace record_fixtures
}  // namespace pitwise::testing
