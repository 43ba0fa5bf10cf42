// The JSON Lines writer from facts records built here: the record of each
// status, the escaping of names, times and their absence, numbers JSON cannot
// hold, and the early ends. Every record written is also validated against
// doc/pitwise.schema.json.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "e2e/machine_output_support.hpp"
#include "report/json_text.hpp"
#include "report/json_writer.hpp"

namespace pitwise {
namespace {

using testing::expect_schema_valid;

// A complete saved game of a race, every section of the report filled.
FileFacts race_facts() {
    FileFacts f;
    f.status = FileStatus::reported;
    SessionFacts& s = f.session;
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
    s.is_race = true;
    s.race_distance_percent = 50;
    s.race_laps_done = 12;
    s.race_laps_total = 34;
    s.weather_custom = true;
    s.rain_probability = 30;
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
    f.car = car;
    SavedGameTimes& t = f.saved_game_times;
    t.race = true;
    t.race_laps_done = 12;
    t.race_time = 1125927;
    t.race_position = 5;
    t.laps_completed = 12;
    t.qualifying_time = 84509;
    t.grid_position = 20;
    t.fastest = {27082, 58106, 88134};
    t.fastest_lap_position = 5;
    ControllerFacts c;
    for (std::size_t i = 0; i < 8; ++i) {
        c.aids[i] = {kAidNames[i], i % 2 == 0, true, i % 2 == 0 ? "on" : "off", i == 7};
    }
    for (std::size_t i = 0; i < 4; ++i) c.controls[i] = {kControlNames[i], false, true, static_cast<std::uint32_t>(10 * (i + 1))};
    c.sh_percentage = 35;
    c.max_lock_raw = 100;
    c.max_lock = 35;
    c.rwcs_percent = 15;
    f.controller = c;
    SetupFacts setup;
    setup.stored = true;
    setup.car_id = 3;
    setup.track = 14;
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
    f.setup = setup;
    return f;
}

FileFacts hotlap_facts() {
    FileFacts f = race_facts();
    f.session.is_hotlap = true;
    f.session.is_race = false;
    f.session.session_mode = 0;
    f.session.session_name = "Unlimited practise";
    f.saved_game_times = {};
    f.hotlap_times = {true, false, {31204, 70118, 105337}};
    f.setup->pit_strategy.reset();
    return f;
}

std::string json_of(const FileFacts& facts, std::string_view name = "f.gp3") {
    StringSink sink;
    write_json_record(sink, name, facts);
    return sink.take();
}

// Expects `fragment` in the record.
#define EXPECT_HAS(record, fragment) EXPECT_NE((record).find(fragment), std::string::npos) << (record)

TEST(JsonWriter, RecordOfEachStatus) {
    FileFacts refused;
    refused.status = FileStatus::refused;
    refused.refusal = "not a gp3 data file";
    FileFacts warned = refused;
    warned.refusal = "truncated hotlap or saved game: 0 bytes of game data, at least 82361 needed";
    warned.checksum_mismatch = true;
    const FileFacts ignored;  // the record's default status
    FileFacts stopped = hotlap_facts();
    stopped.end = ReportEnd::controller_log_past_image;
    stopped.controller.reset();
    stopped.setup.reset();

    EXPECT_EQ(record_status(refused), "error");
    EXPECT_EQ(record_status(ignored), "ignored");
    EXPECT_EQ(record_status(stopped), "stopped");
    EXPECT_EQ(record_status(race_facts()), "reported");

    EXPECT_EQ(json_of(refused), R"({"file":"f.gp3","status":"error","warnings":[],"message":"not a gp3 data file"})"
                                "\n");
    EXPECT_EQ(json_of(warned), R"({"file":"f.gp3","status":"error","warnings":["checksum error"],"message":")" +
                                   warned.refusal + "\"}\n");
    const std::string ignored_json = json_of(ignored);
    EXPECT_EQ(ignored_json.rfind(R"({"file":"f.gp3","status":"ignored","warnings":[],"message":"nothing to report: )", 0),
              0u)
        << ignored_json;
    EXPECT_EQ(ignored_json.find("\"release\""), std::string::npos) << ignored_json;

    const std::string stopped_json = json_of(stopped);
    EXPECT_HAS(stopped_json, R"("status":"stopped","warnings":[],"message":"the controller log runs past)");
    EXPECT_HAS(stopped_json, R"("report_end":{"after":"car_summary","reason":"controller_log_past_image",)"
                             R"("text":"Internal error! Error code 1"})");
    EXPECT_HAS(stopped_json, R"("driver":"Cara Castell")");
    EXPECT_HAS(stopped_json, R"(,"controller":null,"setup":null})");

    const std::string race_json = json_of(race_facts());
    EXPECT_HAS(race_json, R"({"file":"f.gp3","status":"reported","warnings":[],"report_end":null,)");
    EXPECT_EQ(race_json.find("\"message\""), std::string::npos) << race_json;
    EXPECT_EQ(race_json.back(), '\n');
    EXPECT_EQ(race_json.find('\n'), race_json.size() - 1) << "one line";

    expect_schema_valid(json_of(refused) + json_of(warned) + ignored_json + stopped_json + race_json +
                        json_of(hotlap_facts()));
}

TEST(JsonWriter, EveryValueOfACompleteRace) {
    const std::string json = json_of(race_facts());
    EXPECT_HAS(json, R"("release":{"hundredths":100,"text":"1.00","forced":false},"kind":"saved game")");
    EXPECT_HAS(json, "\"track\":{\"index\":14,\"name\":\"N\xC3\xBCrburgring\"}");
    EXPECT_HAS(json, R"("level":{"index":4,"name":"Ace","variant":1,"variant_mark":"/"})");
    EXPECT_HAS(json, R"("frame_rate":{"divisor":10,"fps":25.6,"text":"25.6"})");
    EXPECT_HAS(json, R"("session":{"mode":128,"name":"Race","started":true,)"
                     R"("race":{"distance_percent":50,"laps_total":34,"laps_done":12},"timed":null})");
    EXPECT_HAS(json, R"("weather":{"custom":true,"rain_probability_percent":30})");
    EXPECT_HAS(json, R"("weight_lb":1322,"weight_kg":599.64598,"fuel_x64":1274,"fuel_laps":19.90625)");
    EXPECT_HAS(json, R"("race":{"laps_done":12,"time":{"ms":1125927,"text":"0h18m45.927s"},"position":5,)"
                     R"("laps_completed":12})");
    EXPECT_HAS(json, R"("qualifying":{"time":{"ms":84509,"text":"1:24.509"},"grid_position":20})");
    EXPECT_HAS(json, R"("fastest_lap":{"time":{"ms":88134,"text":"1:28.134"},"split1":{"ms":27082,)"
                     R"("text":"0:27.082"},"split2":{"ms":58106,"text":"0:58.106"},"position":5})");
    EXPECT_HAS(json, R"({"key":"F8","name":"Steering Help","state":"off","enabled":false,"available":true,)"
                     R"("log_marker":true})");
    EXPECT_HAS(json, R"({"name":"Steering","device":"digital","mode":"analog","lsz_percent":40})");
    EXPECT_HAS(json, R"("sh_percent":35,"max_lock_raw":100,"max_lock":35,"rwcs_percent":15})");
    EXPECT_HAS(json, R"("rear_percent":53.5,"front_percent":46.5,"balance_text":"R53.500:46.500F")");
    EXPECT_HAS(json, R"("arb_front":{"index":5,"value":3000,"text":"03000"},)"
                     R"("arb_rear":{"index":3,"value":150,"text":"0150"})");
    EXPECT_HAS(json, R"("current_tyre":{"code":1,"name":"Hard Drys"})");
    EXPECT_HAS(json, R"({"wheel":2,"values":[7,0,0,0,0,52,120],"text":"07/0/0/00/00/0520/60.0"})");
    // Six stops stored, the four the strategy holds listed.
    EXPECT_HAS(json, R"("pit_strategy":{"automatic":true,"stop_count":6,"stop_percents":[50,30,20,10],)"
                     R"("pitstops_done":1}})");
}

TEST(JsonWriter, EscapesNamesAndConvertsLatin1) {
    struct Case {
        const char* what;
        std::string stored;  // as the game stores a name, ISO 8859-1
        std::string json;    // the string literal in the record
    };
    const Case cases[] = {
        {"quotes", R"(Ann "Ace" Ashdown)", R"("Ann \"Ace\" Ashdown")"},
        {"comma", "Ashdown, Ann", R"("Ashdown, Ann")"},
        {"line ends and tab", "a\nb\r\tc", R"("a\nb\r\tc")"},
        {"backslash", R"(C:\gp3\lap)", R"("C:\\gp3\\lap")"},
        {"other control characters", std::string("\x01\x08\x0C\x1F\x7F", 5), R"("\u0001\b\f\u001f)" "\x7F\""},
        {"NUL", std::string("a\0b", 3), R"("a\u0000b")"},
        {"0xFC", "M\xFCller", "\"M\xC3\xBCller\""},
        {"0xFF and 0xA0", "\xFF\xA0", "\"\xC3\xBF\xC2\xA0\""},
    };
    std::string all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileFacts f = race_facts();
        f.car->driver = c.stored;
        f.car->team = c.stored;
        const std::string json = json_of(f);
        EXPECT_HAS(json, "\"driver\":" + c.json + ",\"team\":" + c.json + ",");
        EXPECT_EQ(json.find('\n'), json.size() - 1) << "one line";
        all += json;
    }
    expect_schema_valid(all);
}

TEST(JsonWriter, FileNameAsUtf8OrLatin1) {
    FileFacts refused;
    refused.status = FileStatus::refused;
    const struct {
        std::string name;
        std::string json;
    } cases[] = {
        {"laps/M\xC3\xBCller.gp3", "\"laps/M\xC3\xBCller.gp3\""},  // UTF-8 stays as it is
        {"laps/M\xFCller.gp3", "\"laps/M\xC3\xBCller.gp3\""},      // not UTF-8: read as ISO 8859-1
        {"a \"b\", c\\d\ne.gp3", R"("a \"b\", c\\d\ne.gp3")"},
    };
    std::string all;
    for (const auto& c : cases) {
        // A refusal quotes the name as given: it is converted the same way.
        refused.refusal = "could not open file '" + c.name + "': No such file or directory";
        const std::string json = json_of(refused, c.name);
        EXPECT_HAS(json, "{\"file\":" + c.json + ",");
        EXPECT_HAS(json, "\"message\":\"could not open file '" + c.json.substr(1, c.json.size() - 2) + "': ");
        all += json;
    }
    expect_schema_valid(all);
}

TEST(JsonWriter, TimesAndTheirAbsence) {
    FileFacts race = race_facts();
    race.saved_game_times.race_time = 0xF0000000u;
    race.saved_game_times.qualifying_time = 0;
    race.saved_game_times.fastest = {0, 0x10000000u, 0x10000000u};  // split1 0: no splits shown
    const std::string race_json = json_of(race);
    EXPECT_HAS(race_json, R"("race":{"laps_done":12,"time":{"ms":null,"text":"------------"},)");
    EXPECT_HAS(race_json, R"("qualifying":{"time":{"ms":null,"text":"n/a"},"grid_position":20})");
    EXPECT_HAS(race_json, R"("fastest_lap":{"time":{"ms":null,"text":"-:--.---"},"split1":null,"split2":null,)");

    FileFacts largest = race_facts();
    largest.saved_game_times.race_time = 0x0FFFFFFFu;
    largest.saved_game_times.fastest = {1, 0xFFFFFFFFu, 0};
    const std::string largest_json = json_of(largest);
    EXPECT_HAS(largest_json, R"("time":{"ms":268435455,"text":"74h33m55.455s"})");
    EXPECT_HAS(largest_json, R"("time":{"ms":0,"text":"0:00.000"},"split1":{"ms":1,"text":"0:00.001"},)"
                             R"("split2":{"ms":null,"text":"-:--.---"})");

    FileFacts no_lap_car = hotlap_facts();
    no_lap_car.hotlap_times = {false, false, {31204, 70118, 105337}};
    const std::string no_lap_car_json = json_of(no_lap_car);
    EXPECT_HAS(no_lap_car_json, R"("times":{"lap":{"car_found":false,"from_fastest_lap":false,)"
                                R"("time":{"ms":null,"text":"-:--.---"},"split1":null,"split2":null},)"
                                R"("race":null,"qualifying":null,"fastest_lap":null})");

    FileFacts practice = race_facts();
    practice.saved_game_times.race = false;
    const std::string practice_json = json_of(practice);
    EXPECT_HAS(practice_json, R"("times":{"lap":null,"race":null,"qualifying":null,"fastest_lap":{)");

    expect_schema_valid(race_json + largest_json + no_lap_car_json + practice_json);
}

TEST(JsonWriter, FrameRatesAndOtherDoubles) {
    struct Case {
        std::uint32_t divisor;
        double rate;
        std::string fragment;
    };
    const Case cases[] = {
        {0, std::numeric_limits<double>::infinity(), R"("frame_rate":{"divisor":0,"fps":null,"text":"inf"})"},
        {3, 256.0 / 3, R"("frame_rate":{"divisor":3,"fps":85.33333333333333,"text":"85.3"})"},
        {8, 32, R"("frame_rate":{"divisor":8,"fps":32,"text":"32.0"})"},
        {2147483648u, 256.0 / 2147483648u, R"("frame_rate":{"divisor":2147483648,"fps":1.1920928955078125e-07,)"
                                            R"("text":"0.0"})"},
    };
    std::string all;
    for (const Case& c : cases) {
        FileFacts f = race_facts();
        f.session.frame_rate_divisor = c.divisor;
        f.session.frame_rate = c.rate;
        const std::string json = json_of(f);
        EXPECT_HAS(json, c.fragment);
        all += json;
    }
    expect_schema_valid(all);
}

TEST(JsonText, DoublesReadBackExactly) {
    for (const double value : {0.1, 1.0 / 3, 599.64598, 1e300, -2.5e-300, 5e-324, 0.0, -0.0, 123456789012345678.0}) {
        std::string text;
        append_round_trip_double(text, value);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
        EXPECT_EQ(std::signbit(std::strtod(text.c_str(), nullptr)), std::signbit(value)) << text;
        EXPECT_EQ(text.find(','), std::string::npos) << text;
    }
    std::string shortest;
    append_round_trip_double(shortest, 0.1);
    EXPECT_EQ(shortest, "0.1");
}

TEST(JsonWriter, EarlyEndsHoldWhatTheReportShowedBeforeThem) {
    FileFacts not_started = race_facts();
    not_started.end = ReportEnd::session_not_started;
    not_started.session.session_started = false;
    not_started.car.reset();
    not_started.controller.reset();
    not_started.setup.reset();
    FileFacts no_car = not_started;
    no_car.end = ReportEnd::player_car_not_found;
    no_car.session.session_started = true;
    FileFacts no_setup = race_facts();
    no_setup.setup = SetupFacts{};
    no_setup.setup->car_id = 63;
    no_setup.setup->track = 16;

    const std::string not_started_json = json_of(not_started);
    EXPECT_HAS(not_started_json, R"("report_end":{"after":"session_summary","reason":"session_not_started",)"
                                 R"("text":"Session has not been started yet"})");
    EXPECT_HAS(not_started_json, R"("started":false,)");
    EXPECT_HAS(not_started_json, R"("weather":{"custom":true,"rain_probability_percent":30},"car":null,)"
                                 R"("controller":null,"setup":null})");
    const std::string no_car_json = json_of(no_car);
    EXPECT_HAS(no_car_json, R"("report_end":{"after":"session_summary","reason":"player_car_not_found",)"
                            R"("text":"Player's car not found"})");
    EXPECT_HAS(no_car_json, R"("car":null,)");
    const std::string no_setup_json = json_of(no_setup);
    EXPECT_HAS(no_setup_json, R"("report_end":{"after":"setup_heading","reason":"no_setup_stored",)"
                              R"("text":"No setup stored for car id 63 at track 16"})");
    EXPECT_HAS(no_setup_json, R"("sh_percent":35,"max_lock_raw":100,"max_lock":35,"rwcs_percent":15},"setup":null})");
    EXPECT_EQ(record_status(no_setup), "reported");

    expect_schema_valid(not_started_json + no_car_json + no_setup_json);
}

TEST(JsonSchema, RejectsRecordsThatBreakIt) {
    // The validator must fail on each: it proves the checks above can fail.
    const std::string good = json_of(race_facts());
    const struct {
        const char* what;
        std::string from, to;
    } breaks[] = {
        {"unknown key", R"("kind":"saved game")", R"("kind":"saved game","extra":1)"},
        {"time as a string", R"("ms":84509)", R"("ms":"84509")"},
        {"unknown status", R"("status":"reported")", R"("status":"fine")"},
        {"message on a reported file", R"("warnings":[])", R"("warnings":[],"message":"x")"},
        {"seven aids", R"({"key":"F8")", R"({"x":"F8")"},
    };
    for (const auto& b : breaks) {
        SCOPED_TRACE(b.what);
        std::string bad = good;
        const std::size_t at = bad.find(b.from);
        ASSERT_NE(at, std::string::npos);
        bad.replace(at, b.from.size(), b.to);
        testing::ScratchDir dir;
        testing::write_text_file(dir.file("bad.jsonl"), bad);
#if !defined(_WIN32)
        const testing::ToolRun run =
            testing::run_python_tool("validate_json.py", {testing::schema_path(), dir.file("bad.jsonl")});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err, "");
#endif
    }
}

}  // namespace
}  // namespace pitwise
