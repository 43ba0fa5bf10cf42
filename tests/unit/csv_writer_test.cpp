// The CSV writer from facts records built here: the header, a whole row in
// column order, a row of each status at the header's width, RFC 4180 quoting
// of names, and the empty cells of absent values. Every table written is also
// read back by Python's csv module.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "e2e/machine_output_support.hpp"
#include "report/csv_writer.hpp"

namespace pitwise {
namespace {

using testing::CsvCell;
using testing::expect_csv_table;

// A hotlap whose report is whole.
FileFacts hotlap_facts() {
    FileFacts f;
    f.status = FileStatus::reported;
    SessionFacts& s = f.session;
    s.release = 113;
    s.is_hotlap = true;
    s.track_index = 14;
    s.track_name = "N\xFCrburgring";
    s.level_name = "Pro";
    s.frame_rate = 32;
    s.race_type_name = "Practise";
    s.session_name = "Unlimited practise";
    s.session_started = true;
    CarFacts car;
    car.number = 7;
    car.driver = "Gia Greystone";
    car.team = "Meridian";
    car.engine = "Dynamo";
    car.power_bhp = 785;
    car.weight_kg = 1326 * 0.45359;
    car.fuel_laps = 1422 / 64.0;
    f.car = car;
    f.hotlap_times = {true, false, {31204, 70118, 105337}};
    ControllerFacts c;
    for (std::size_t i = 0; i < 8; ++i) c.aids[i] = {kAidNames[i], i < 2, true, i < 2 ? "on" : "off", i == 0};
    for (std::size_t i = 0; i < 4; ++i) {
        c.controls[i] = {kControlNames[i], true, i % 2 == 0, static_cast<std::uint32_t>(i == 2 ? 40 : 0)};
    }
    c.max_lock = 23;
    f.controller = c;
    SetupFacts setup;
    setup.stored = true;
    setup.car_id = 7;
    setup.track = 12;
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
    f.setup = setup;
    return f;
}

// A race with its race, qualifying and fastest-lap times and a pit strategy.
FileFacts race_facts() {
    FileFacts f = hotlap_facts();
    f.session.is_hotlap = false;
    f.session.is_race = true;
    f.session.session_name = "Race";
    f.session.weather_custom = true;
    f.session.rain_probability = 30;
    f.saved_game_times = {true, 12, 1125927, 5, 12, 84509, 20, {27082, 58106, 88134}, 5};
    f.setup->pit_strategy = PitStrategy{false, 2, {50, 30, 0, 0}, 1};
    return f;
}

std::string header() {
    StringSink sink;
    write_csv_header(sink);
    return sink.take();
}

std::string row_of(const FileFacts& facts, std::string_view name = "f.gp3") {
    StringSink sink;
    write_csv_row(sink, name, facts);
    return sink.take();
}

TEST(CsvWriter, HeaderIsTheByteOrderMarkAndOneRowOfNames) {
    const std::string text = header();
    ASSERT_EQ(text.rfind("\xEF\xBB\xBF" "file,status,message,report_end,warnings,release,release_forced,kind,", 0), 0u)
        << text;
    EXPECT_EQ(text.find("\r\n"), text.size() - 2) << "one row, ended by CRLF";
    for (const char* name : {",lap_time,lap_ms,lap_split1,lap_split1_ms,lap_split2,lap_split2_ms,",
                             ",auto_brake,auto_brake_marker,", ",steering_help,steering_help_marker,clutch_device,",
                             ",steering_lsz,sh_percent,", ",pitstops_done\r\n"}) {
        EXPECT_NE(text.find(name), std::string::npos) << name;
    }
    expect_csv_table(text, 0);
}

// Every column of a hotlap's and a race's row, in order.
TEST(CsvWriter, WholeRowsInColumnOrder) {
    const std::string common_head = "reported,,,,";
    const std::string aids_to_setup =
        "on,*,on,,off,,off,,off,,off,,off,,off,,"
        "analog,analog,0,analog,switched,,analog,analog,40,analog,switched,,"
        "0,23,0,"
        "13,10,53.5,46.5,20,18,14,11,9,6,Medium,3000,150,Soft Drys,Soft Drys,"
        "05/0/0/00/00/0000/58.5,05/0/0/00/00/0000/58.5,07/0/0/00/00/0000/60.0,07/0/0/00/00/0000/60.0,";
    EXPECT_EQ(row_of(hotlap_facts()),
              "f.gp3," + common_head +
                  "1.13,false,hotlap,N\xC3\xBCrburgring,Pro,32,Practise,Unlimited practise,realistic,,"
                  "7,Gia Greystone,Meridian,Dynamo,785,601.46034,22.21875,"
                  "1:45.337,105337,0:31.204,31204,1:10.118,70118,"
                  ",,,,,"
                  ",,,"
                  ",,,,,,," +
                  aids_to_setup + ",,,\r\n");
    EXPECT_EQ(row_of(race_facts()),
              "f.gp3," + common_head +
                  "1.13,false,saved game,N\xC3\xBCrburgring,Pro,32,Practise,Race,custom,30,"
                  "7,Gia Greystone,Meridian,Dynamo,785,601.46034,22.21875,"
                  ",,,,,,"
                  "12,0h18m45.927s,1125927,5,12,"
                  "1:24.509,84509,20,"
                  "1:28.134,88134,0:27.082,27082,0:58.106,58106,5," +
                  aids_to_setup + "manual,2,\"50%, 30%\",1\r\n");
    expect_csv_table(header() + row_of(hotlap_facts()) + row_of(race_facts()), 2,
                     {{2, "pit_stop_percents", "50%, 30%"}, {1, "track", "N\xC3\xBCrburgring"}});
}

TEST(CsvWriter, RowOfEachStatusIsAsWideAsTheHeader) {
    FileFacts refused;
    refused.status = FileStatus::refused;
    refused.refusal = "not a gp3 data file";
    FileFacts warned = refused;
    warned.checksum_mismatch = true;
    FileFacts stopped = hotlap_facts();
    stopped.end = ReportEnd::controller_log_past_image;
    stopped.controller.reset();
    stopped.setup.reset();
    FileFacts not_started = race_facts();
    not_started.end = ReportEnd::session_not_started;
    not_started.car.reset();
    not_started.controller.reset();
    not_started.setup.reset();
    FileFacts no_setup = race_facts();
    no_setup.setup = SetupFacts{};

    const std::string names = header();
    const std::size_t width = static_cast<std::size_t>(std::count(names.begin(), names.end(), ',')) + 1;
    const std::string refused_row = row_of(refused);
    EXPECT_EQ(refused_row, "f.gp3,error,not a gp3 data file" + std::string(width - 3, ',') + "\r\n");
    EXPECT_EQ(row_of(warned).rfind("f.gp3,error,not a gp3 data file,,checksum error,,", 0), 0u);
    EXPECT_EQ(row_of(FileFacts{}).rfind("f.gp3,ignored,\"nothing to report: ", 0), 0u);
    const std::string stopped_row = row_of(stopped);
    EXPECT_NE(stopped_row.find(",controller_log_past_image,,1.13,"), std::string::npos) << stopped_row;
    EXPECT_NE(stopped_row.find(",1:45.337,105337,"), std::string::npos) << stopped_row;
    EXPECT_NE(row_of(not_started).find(",session_not_started,,1.13,"), std::string::npos);
    EXPECT_NE(row_of(no_setup).find(",no_setup_stored,,1.13,"), std::string::npos);

    expect_csv_table(header() + refused_row + row_of(warned) + row_of(FileFacts{}) + stopped_row +
                         row_of(not_started) + row_of(no_setup),
                     6,
                     {{1, "status", "error"},
                      {2, "warnings", "checksum error"},
                      {3, "status", "ignored"},
                      {4, "status", "stopped"},
                      {4, "driver", "Gia Greystone"},
                      {4, "auto_brake", ""},
                      {5, "report_end", "session_not_started"},
                      {5, "driver", ""},
                      {6, "sh_percent", "0"},
                      {6, "setup_pair_1", ""}});
}

TEST(CsvWriter, QuotesFieldsAsRfc4180Asks) {
    struct Case {
        const char* what;
        std::string stored;  // ISO 8859-1, as the game stores a name
        std::string field;   // as written in the row
        std::string read;    // as a CSV parser reads it back
    };
    const Case cases[] = {
        {"quotes", R"(Ann "Ace" Ashdown)", R"("Ann ""Ace"" Ashdown")", R"(Ann "Ace" Ashdown)"},
        {"comma", "Ashdown, Ann", "\"Ashdown, Ann\"", "Ashdown, Ann"},
        {"LF", "a\nb", "\"a\nb\"", "a\nb"},
        {"CR LF", "a\r\nb", "\"a\r\nb\"", "a\r\nb"},
        {"backslash and tab, not quoted", "C:\\gp3\tx", "C:\\gp3\tx", "C:\\gp3\tx"},
        {"other control characters, not quoted", "\x01\x1F", "\x01\x1F", "\x01\x1F"},
        {"0xFC", "M\xFCller", "M\xC3\xBCller", "M\xC3\xBCller"},
        {"blanks kept", " a ", " a ", " a "},
    };
    std::string table = header();
    std::vector<CsvCell> cells;
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileFacts f = hotlap_facts();
        f.car->driver = c.stored;
        const std::string text = row_of(f);
        EXPECT_NE(text.find(",7," + c.field + ",Meridian,"), std::string::npos) << text;
        table += text;
        cells.push_back({++row, "driver", c.read});
    }
    // The file name as given: UTF-8 kept, other bytes read as ISO 8859-1.
    FileFacts refused;
    refused.status = FileStatus::refused;
    refused.refusal = "could not open file 'a\"b,\xFC.gp3': No such file or directory";
    const std::string refused_row = row_of(refused, "a\"b,\xFC.gp3");
    EXPECT_EQ(refused_row.rfind("\"a\"\"b,\xC3\xBC.gp3\",error,\"could not open file 'a\"\"b,\xC3\xBC.gp3': ", 0), 0u)
        << refused_row;
    table += refused_row + row_of(hotlap_facts(), "laps/\xC3\xA9t\xC3\xA9.gp3");
    cells.push_back({++row, "file", "a\"b,\xC3\xBC.gp3"});
    cells.push_back({++row, "file", "laps/\xC3\xA9t\xC3\xA9.gp3"});
    expect_csv_table(table, static_cast<std::size_t>(row), cells);
}

TEST(CsvWriter, AbsentValuesLeaveCellsEmpty) {
    FileFacts race = race_facts();
    race.session.frame_rate = std::numeric_limits<double>::infinity();
    race.saved_game_times.race_time = 0xFFFFFFFFu;
    race.saved_game_times.qualifying_time = 0;
    race.saved_game_times.fastest = {0, 5, 0x10000000u};  // split1 0: no splits shown
    race.setup->arb_front.reset();
    race.setup->pit_strategy.reset();
    FileFacts no_lap_car = hotlap_facts();
    no_lap_car.hotlap_times.lap_car_found = false;
    expect_csv_table(header() + row_of(race) + row_of(no_lap_car), 2,
                     {{1, "frame_rate", ""},
                      {1, "race_time", "------------"},
                      {1, "race_ms", ""},
                      {1, "qualifying_time", "n/a"},
                      {1, "qualifying_ms", ""},
                      {1, "fastest_lap", "-:--.---"},
                      {1, "fastest_lap_ms", ""},
                      {1, "fastest_split1", ""},
                      {1, "fastest_split2_ms", ""},
                      {1, "arb_front", ""},
                      {1, "arb_rear", "150"},
                      {1, "pit_strategy", ""},
                      {1, "pitstops_done", ""},
                      {2, "lap_time", "-:--.---"},
                      {2, "lap_ms", ""},
                      {2, "lap_split1", ""},
                      {2, "fastest_lap", ""}});
}

}  // namespace
}  // namespace pitwise
