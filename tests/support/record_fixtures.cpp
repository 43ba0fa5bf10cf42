#include "support/record_fixtures.hpp"

#include <optional>
#include <stdexcept>
#include <utility>

namespace pitwise::testing {

FileFacts race_facts() {
    ReportFacts r;
    SessionFacts& s = r.session;
    s.release = 100;
    s.track_index = 14;
    s.track_name = "N\xFCrburgring";
    s.level = 4;
    s.level_name = "Ace";
    s.level_variant = 1;
    s.level_variant_char = '/';
    s.frame_rate_divisor = 10;
    s.frame_rate = 25.6;
    s.race_type = 3;
    s.race_type_name = "Championship Season";
    s.session_mode = 0x80;
    s.session_name = "Race";
    s.race = RaceSession{50, 12, 34};
    s.rain_percent = 30;
    s.session_started = true;

    CarFacts car;
    car.car_id_byte = 0x83;
    car.car_id = 3;
    car.number = 3;
    car.driver = "Cara Castell";
    car.team = "Azure GP";
    car.engine = "Brava V10";
    car.power_raw = 15694;
    car.power_bhp = 766;
    car.weight_lb = 1322;
    car.weight_kg = 1322 * 0.45359;
    car.fuel_x64 = 1274;
    car.fuel_laps = 1274 / 64.0;
    SavedGameTimes times;
    times.race = RaceResult{12, 1125927, 5, 12, 84509u, 20};
    times.fastest = LapTimes{88134, Splits{27082, 58106}};
    times.fastest_lap_position = 5;
    car.times = times;
    r.car = car;

    ControllerFacts c;
    for (std::size_t i = 0; i < 8; ++i) c.aids[i] = {kAidNames[i], i % 2 == 0, true, i % 2 == 0 ? "on" : "off", i == 7};
    for (std::size_t i = 0; i < 4; ++i) {
        c.controls[i] = {kControlNames[i], false, true, static_cast<std::uint32_t>(10 * (i + 1))};
    }
    c.sh_percent = 35;
    c.max_lock_raw = 100;
    c.max_lock = 35;
    c.rwcs_percent = 15;
    r.controller = c;

    SetupFacts setup;
    setup.leading_pair = {13, 10};
    setup.row_of_six = {20, 18, 14, 11, 9, 6};
    setup.rear_front_balance = 28;
    setup.rear_percent = 53.5;
    setup.front_percent = 46.5;
    setup.lmh_setting = 1;
    setup.lmh_name = "Medium";
    setup.arb_front_index = 5;
    setup.arb_front = 3000;
    setup.arb_rear_index = 3;
    setup.arb_rear = 150;
    setup.tyre_type = 0;
    setup.tyre_name = "Soft Drys";
    setup.current_tyre = 1;
    setup.current_tyre_name = "Hard Drys";
    setup.wheel_table[0] = {5, 5, 7, 7};
    setup.wheel_table[5] = {45, 45, 52, 52};
    setup.wheel_table[6] = {117, 117, 120, 120};
    setup.pit_strategy = PitStrategy{true, 6, {50, 30, 20, 10}, 1};
    r.setup = setup;

    FileFacts f;
    f.image_digest = ImageDigest{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                 0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    f.outcome = std::move(r);
    return f;
}

FileFacts hotlap_facts() {
    ReportFacts r;
    SessionFacts& s = r.session;
    s.release = 113;
    s.is_hotlap = true;
    s.track_index = 14;
    s.track_name = "N\xFCrburgring";
    s.level = 3;
    s.level_name = "Pro";
    s.frame_rate_divisor = 8;
    s.frame_rate = 32;
    s.race_type = 1;
    s.race_type_name = "Practise";
    s.session_mode = 0;
    s.session_name = "Unlimited practise";
    s.session_started = true;

    CarFacts car;
    car.car_id_byte = 0x87;
    car.car_id = 7;
    car.number = 7;
    car.driver = "Gia Greystone";
    car.team = "Meridian";
    car.engine = "Dynamo";
    car.power_bhp = 785;
    car.weight_lb = 1326;
    car.weight_kg = 1326 * 0.45359;
    car.fuel_x64 = 1422;
    car.fuel_laps = 1422 / 64.0;
    car.times = HotlapTimes{LapTimes{105337, Splits{31204, 70118}}, false};
    r.car = car;

    ControllerFacts c;
    for (std::size_t i = 0; i < 8; ++i) c.aids[i] = {kAidNames[i], i < 2, true, i < 2 ? "on" : "off", i == 0};
    for (std::size_t i = 0; i < 4; ++i) {
        const bool analog = i % 2 == 0;  // lsz only in analog mode
        c.controls[i] = {kControlNames[i], true, analog,
                         analog ? std::optional<std::uint32_t>(i == 2 ? 40 : 0) : std::nullopt};
    }
    c.max_lock = 23;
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
    setup.current_tyre_name = "Soft Drys";
    setup.wheel_table[0] = {5, 5, 7, 7};
    setup.wheel_table[6] = {117, 117, 120, 120};
    r.setup = setup;

    FileFacts f;
    f.image_digest = ImageDigest{0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF,
                                 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF};
    f.outcome = std::move(r);
    return f;
}

FileFacts refused_facts(RefusalKind kind, std::string detail) {
    Refusal refusal;
    refusal.kind = kind;
    refusal.detail = std::move(detail);
    FileFacts f;
    f.outcome = std::move(refusal);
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

}  // namespace pitwise::testing
