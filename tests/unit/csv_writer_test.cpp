// The CSV writer from facts records built by hand
// (support/record_fixtures.hpp): the header against its checked-in names, a
// whole row in column order, a row of each status at the header's width,
// RFC 4180 quoting of names, the empty cells of absent values, the defence
// of text cells against formulas, and the list of columns other programs
// read (pitwise/fields.hpp). Every table written is also read back by
// Python's csv module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string>
#include <vector>

#include "e2e/machine_output_support.hpp"
#include "pitwise/fields.hpp"
#include "pitwise/writers.hpp"
#include "report/csv_cells.hpp"
#include "report/csv_text.hpp"
#include "support/record_fixtures.hpp"

namespace pitwise {
namespace {

using namespace testing::record_fixtures;
using testing::CsvCell;
using testing::expect_csv_table;

// The CSV's columns, in their order. The list is one of the tool's
// interfaces: a change here is a change for every user of the CSV.
const std::string kHeaderNames =
    "file,status,message,report_end,warnings,"
    "release,release_forced,kind,track,level,frame_rate,race_type,session,weather,rain_percent,"
    "car_number,driver,team,engine,power_bhp,weight_kg,fuel_laps,"
    "lap_time,lap_time_ms,lap_split1,lap_split1_ms,lap_split2,lap_split2_ms,"
    "race_laps_done,race_time,race_time_ms,race_position,race_laps_completed,"
    "qualifying_time,qualifying_time_ms,qualifying_grid_position,"
    "fastest_lap_time,fastest_lap_time_ms,fastest_lap_split1,fastest_lap_split1_ms,"
    "fastest_lap_split2,fastest_lap_split2_ms,fastest_lap_position,"
    "auto_brake,auto_brake_marker,auto_gear,auto_gear_marker,spin_recovery,spin_recovery_marker,"
    "indestructible,indestructible_marker,best_line,best_line_marker,best_gear,best_gear_marker,"
    "throttle_help,throttle_help_marker,steering_help,steering_help_marker,"
    "clutch_device,clutch_mode,clutch_lsz_percent,brake_device,brake_mode,brake_lsz_percent,"
    "throttle_device,throttle_mode,throttle_lsz_percent,steering_device,steering_mode,steering_lsz_percent,"
    "sh_percent,max_lock,rwcs_percent,"
    "leading_pair_1,leading_pair_2,rear_percent,front_percent,"
    "row_of_six_1,row_of_six_2,row_of_six_3,row_of_six_4,row_of_six_5,row_of_six_6,"
    "lmh,arb_front,arb_rear,tyre,current_tyre,wheel_0,wheel_1,wheel_2,wheel_3,"
    "pit_strategy,pit_stops,pit_stop_percents,pitstops_done,"
    "lap_from_fastest_lap,image_digest";

std::string header() {
    StringSink sink;
    write_csv_header(sink);
    return sink.take();
}

// The default name needs no quoting, which lets expected rows start with a plain f.gp3. The row
// includes its closing CR LF, so rows join into a table by plain concatenation.
std::string row_of(const FileFacts& facts, std::string_view name = "f.gp3") {
    StringSink sink;
    write_csv_row(sink, name, facts);
    return sink.take();
}

// Counts commas without looking at quotes, so it suits the header's names but not a row with a
// comma inside a quoted cell, such as the race's pit stop percents.
std::size_t width_of(const std::string& row) {
    return static_cast<std::size_t>(std::count(row.begin(), row.end(), ',')) + 1;
}

TEST(CsvWriter, HeaderIsTheByteOrderMarkAndTheCheckedInNames) {
    EXPECT_EQ(header(), "\xEF\xBB\xBF" + kHeaderNames + "\r\n");
    expect_csv_table(header(), 0);
}

// Every column of a hotlap's and a race's row, in order.
TEST(CsvWriter, WholeRowsInColumnOrder) {
    // A hotlap has no race result, qualifying or fastest lap, yet their cells keep their commas:
    // 5, 3 and 7 empty cells between the lap times and the aids. Its switched controls likewise
    // leave the lsz percent empty.
    EXPECT_EQ(row_of(hotlap_facts()),
              "f.gp3,reported,,,,"
              "1.13,false,hotlap,N\xC3\xBCrburgring,Pro,32,Practise,Unlimited practise,realistic,,"
              "7,Gia Greystone,Meridian,Dynamo,785,601.46034,22.21875,"
              "1:45.337,105337,0:31.204,31204,1:10.118,70118,"
              ",,,,,"
              ",,,"
              ",,,,,,,"
              "on,*,on,,off,,off,,off,,off,,off,,off,,"
              "analog,analog,0,analog,switched,,analog,analog,40,analog,switched,,"
              "0,23,0,"
              "13,10,53.5,46.5,20,18,14,11,9,6,Medium,3000,150,Soft Drys,Soft Drys,"
              "05/0/0/00/00/0000/58.5,05/0/0/00/00/0000/58.5,07/0/0/00/00/0000/60.0,07/0/0/00/00/0000/60.0,"
              ",,,,"
              "false,00ff00ff00ff00ff00ff00ff00ff00ff\r\n");
    // The reverse of the hotlap: the six lap cells and lap_from_fastest_lap are empty, and race,
    // qualifying and fastest lap are filled. Times come twice, as text and in milliseconds:
    // 0h18m45.927s is 1125.927 seconds, hence 1125927. The pit stop percents are the one quoted
    // cell, because of the commas inside.
    EXPECT_EQ(row_of(race_facts()),
              "f.gp3,reported,,,,"
              "1.00,false,saved game,N\xC3\xBCrburgring,Ace,25.6,Championship Season,Race,custom,30,"
              "3,Cara Castell,Azure GP,Brava V10,766,599.64598,19.90625,"
              ",,,,,,"
              "12,0h18m45.927s,1125927,5,12,"
              "1:24.509,84509,20,"
              "1:28.134,88134,0:27.082,27082,0:58.106,58106,5,"
              "on,,off,,on,,off,,on,,off,,on,,off,*,"
              "digital,analog,10,digital,analog,20,digital,analog,30,digital,analog,40,"
              "35,35,15,"
              "13,10,53.5,46.5,20,18,14,11,9,6,Medium,3000,150,Soft Drys,Hard Drys,"
              "05/0/0/00/00/0450/58.5,05/0/0/00/00/0450/58.5,07/0/0/00/00/0520/60.0,07/0/0/00/00/0520/60.0,"
              "automatic,6,\"50%, 30%, 20%, 10%, ...\",1,"
              ",0123456789abcdeffedcba9876543210\r\n");
    // Rows count from 1 after the header, so the hotlap is 1 and the race 2. Reading by column
    // name catches what the texts above cannot show, such as a quoted cell that falls apart or a
    // value under the wrong name.
    expect_csv_table(header() + row_of(hotlap_facts()) + row_of(race_facts()), 2,
                     {{2, "pit_stop_percents", "50%, 30%, 20%, 10%, ..."},
                      {1, "track", "N\xC3\xBCrburgring"},
                      {1, "lap_time_ms", "105337"},
                      {2, "race_position", "5"},
                      {2, "qualifying_grid_position", "20"},
                      {2, "fastest_lap_time", "1:28.134"},
                      {2, "steering_help_marker", "*"},
                      {2, "steering_lsz_percent", "40"},
                      {2, "leading_pair_2", "10"},
                      {2, "row_of_six_6", "6"}});
}

// The texts made for values share one scratch string through a row: each
// cell of a whole row is the cell of its column read alone, four wheels
// of four texts and the pit stops' cell among them.
TEST(CsvWriter, EachCellIsItsColumnReadAlone) {
    FileFacts race = race_facts();
    // The fixture's wheels 0 and 1 share one text, as do 2 and 3, so a cell holding its
    // neighbour's text would go unnoticed. Four different numbers set the wheels apart.
    report_of(race).setup->wheel_table[1] = {1, 2, 3, 4};
    for (const FileFacts& facts : {hotlap_facts(), race, refused_facts(RefusalKind::cannot_open, ENOENT)}) {
        std::string expected;
        for (std::size_t column = 0; column < csv_column_descriptions().size(); ++column) {
            if (column > 0) expected += ',';
            append_csv_field(expected, csv_cell(column, facts, "f.gp3"));
        }
        EXPECT_EQ(row_of(facts), expected + "\r\n");
    }
}

TEST(CsvWriter, RowOfEachStatusIsAsWideAsTheHeader) {
    const FileFacts refused = refused_facts(RefusalKind::not_gp3_data);
    FileFacts warned = refused;
    warned.checksum_mismatch = true;
    // A report that ends early lacks the sections behind the stopping point, so end and the resets
    // have to agree. Here the car stays and the controller and setup go; a session not started
    // loses the car too, and a missing setup costs the setup alone.
    FileFacts stopped = hotlap_facts();
    report_of(stopped).end = ReportEnd::controller_log_past_image;
    report_of(stopped).controller.reset();
    report_of(stopped).setup.reset();
    FileFacts not_started = race_facts();
    report_of(not_started).end = ReportEnd::session_not_started;
    report_of(not_started).car.reset();
    report_of(not_started).controller.reset();
    report_of(not_started).setup.reset();
    FileFacts no_setup = race_facts();
    report_of(no_setup).end = ReportEnd::no_setup_stored;
    report_of(no_setup).setup.reset();

    const std::size_t width = width_of(kHeaderNames);
    const std::string refused_row = row_of(refused);
    // The three leading cells already hold two commas and each of the other width - 3 cells adds
    // one, which makes width - 1 in total. That pins the row's width and shows the other cells
    // empty.
    EXPECT_EQ(refused_row, "f.gp3,error,not a gp3 data file" + std::string(width - 3, ',') + "\r\n");
    // rfind with position 0 can match at the start alone, so this is a prefix test. The empty cell
    // between the message and the warning is report_end.
    EXPECT_EQ(row_of(warned).rfind("f.gp3,error,not a gp3 data file,,checksum error,,", 0), 0u);
    EXPECT_EQ(row_of(FileFacts{}).rfind("f.gp3,ignored,\"nothing to report: ", 0), 0u);
    const std::string stopped_row = row_of(stopped);
    EXPECT_NE(stopped_row.find(",controller_log_past_image,,1.13,"), std::string::npos) << stopped_row;
    EXPECT_NE(stopped_row.find(",1:45.337,105337,"), std::string::npos) << stopped_row;
    EXPECT_NE(row_of(not_started).find(",session_not_started,,1.00,"), std::string::npos);
    EXPECT_NE(row_of(no_setup).find(",no_setup_stored,,1.00,"), std::string::npos);

    // The rows are numbered in the order they are joined here. In row 6 sh_percent is still there
    // without the setup, while leading_pair_1 goes with it. Rows 4 and 5 differ in
    // lap_from_fastest_lap because the first is a hotlap and the second a saved game.
    expect_csv_table(header() + refused_row + row_of(warned) + row_of(FileFacts{}) + stopped_row +
                         row_of(not_started) + row_of(no_setup),
                     6,
                     {{1, "status", "error"},
                      {1, "image_digest", ""},
                      {2, "warnings", "checksum error"},
                      {3, "status", "ignored"},
                      {4, "status", "stopped"},
                      {4, "driver", "Gia Greystone"},
                      {4, "auto_brake", ""},
                      {4, "lap_from_fastest_lap", "false"},
                      {5, "report_end", "session_not_started"},
                      {5, "driver", ""},
                      {5, "lap_from_fastest_lap", ""},
                      {6, "sh_percent", "35"},
                      {6, "leading_pair_1", ""},
                      {6, "image_digest", "0123456789abcdeffedcba9876543210"}});
}

TEST(CsvWriter, QuotesFieldsAsRfc4180Asks) {
    struct Case {
        const char* what;
        std::string stored;  // ISO 8859-1, as the game stores a name
        std::string field;   // as written in the row
        std::string read;    // as a CSV parser reads it back
    };
    // A cell is quoted for a quote, a comma, a CR or an LF, and the quotes inside are doubled.
    // Tabs, other control characters and outer blanks stay bare. A stored byte above 0x7F grows on
    // the way out: 0xFC becomes 0xC3 0xBC.
    const Case cases[] = {
        {"quotes", R"(Ann "Ace" Ashdown)", R"("Ann ""Ace"" Ashdown")", R"(Ann "Ace" Ashdown)"},
        {"comma", "Ashdown, Ann", "\"Ashdown, Ann\"", "Ashdown, Ann"},
        {"LF", "a\nb", "\"a\nb\"", "a\nb"},
        {"CR LF", "a\r\nb", "\"a\r\nb\"", "a\r\nb"},
        {"a lone CR", "a\rb", "\"a\rb\"", "a\rb"},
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
        car_of(f).driver = c.stored;
        const std::string text = row_of(f);
        // The car number 7 and the team Meridian frame the driver's cell, so the search also
        // covers its quotes or the lack of them.
        EXPECT_NE(text.find(",7," + c.field + ",Meridian,"), std::string::npos) << text;
        table += text;
        cells.push_back({++row, "driver", c.read});
    }
    // The file name as given: UTF-8 kept, other bytes read as ISO 8859-1.
    const FileFacts refused = refused_facts(RefusalKind::cannot_open, ENOENT);
    // The name shows up twice, as the file cell and inside the message, and both have to be quoted
    // and converted. 0xFC followed by a dot is no UTF-8, so it is read as ISO 8859-1.
    const std::string refused_row = row_of(refused, "a\"b,\xFC.gp3");
    EXPECT_EQ(refused_row.rfind("\"a\"\"b,\xC3\xBC.gp3\",error,\"could not open file 'a\"\"b,\xC3\xBC.gp3': ", 0), 0u)
        << refused_row;
    // This name is valid UTF-8 already. Converting it again would turn each of the two bytes of an
    // accented letter into two, 0xC3 0xA9 into 0xC3 0x83 0xC2 0xA9.
    table += refused_row + row_of(hotlap_facts(), "laps/\xC3\xA9t\xC3\xA9.gp3");
    cells.push_back({++row, "file", "a\"b,\xC3\xBC.gp3"});
    cells.push_back({++row, "file", "laps/\xC3\xA9t\xC3\xA9.gp3"});
    expect_csv_table(table, static_cast<std::size_t>(row), cells);
}

TEST(CsvWriter, AbsentValuesLeaveCellsEmpty) {
    FileFacts race = race_facts();
    report_of(race).session.frame_rate = std::numeric_limits<double>::infinity();
    // A time with no readable value: the text column shows dashes and the millisecond column stays
    // empty, so a program that adds up the column does not take the raw number for a time.
    race_result_of(race).time = 0xFFFFFFFFu;
    race_result_of(race).qualifying_time.reset();
    saved_game_times_of(race).fastest = LapTimes{0x10000000u, std::nullopt};  // the splits left out
    report_of(race).setup->arb_front.reset();
    // The other pit columns depend on the strategy: without it the stops, the percents and the
    // stops done are empty as well.
    report_of(race).setup->pit_strategy.reset();
    report_of(race).controller->controls[1].lsz_percent.reset();
    race.image_digest.reset();
    FileFacts no_lap_car = hotlap_facts();
    // The hotlap's own lap column shows dashes when the lap is absent, while the race's is empty
    // because the column does not apply to a saved game.
    testing::hotlap_times_of(no_lap_car).lap.reset();
    expect_csv_table(header() + row_of(race) + row_of(no_lap_car), 2,
                     {{1, "frame_rate", ""},
                      {1, "race_time", "------------"},
                      {1, "race_time_ms", ""},
                      {1, "qualifying_time", "n/a"},
                      {1, "qualifying_time_ms", ""},
                      {1, "fastest_lap_time", "-:--.---"},
                      {1, "fastest_lap_time_ms", ""},
                      {1, "fastest_lap_split1", ""},
                      {1, "fastest_lap_split2_ms", ""},
                      {1, "brake_lsz_percent", ""},
                      {1, "arb_front", ""},
                      {1, "arb_rear", "150"},
                      {1, "pit_strategy", ""},
                      {1, "pit_stops", ""},
                      {1, "pit_stop_percents", ""},
                      {1, "pitstops_done", ""},
                      {1, "lap_time", ""},
                      {1, "lap_from_fastest_lap", ""},
                      {1, "image_digest", ""},
                      {2, "lap_time", "-:--.---"},
                      {2, "lap_time_ms", ""},
                      {2, "lap_split1", ""},
                      {2, "fastest_lap_time", ""},
                      {2, "rain_percent", ""}});
}

TEST(CsvWriter, LapFromFastestLapIsAFlagOfHotlaps) {
    FileFacts from_fastest = hotlap_facts();
    testing::hotlap_times_of(from_fastest).from_fastest_lap = true;
    // Three outcomes need telling apart: a hotlap answers false or true, and a saved game leaves
    // the cell empty, which must not be read as false.
    expect_csv_table(header() + row_of(hotlap_facts()) + row_of(from_fastest) + row_of(race_facts()), 3,
                     {{1, "lap_from_fastest_lap", "false"},
                      {2, "lap_from_fastest_lap", "true"},
                      {3, "lap_from_fastest_lap", ""}});
}

// Text cells that a spreadsheet would run as a formula get a leading "'";
// JSON keeps the text as it is (json_writer_test.cpp).
TEST(CsvWriter, TextCellsAreDefendedAgainstFormulas) {
    struct Case {
        const char* what;
        std::string name;    // the file's name as given
        std::string driver;  // ISO 8859-1, as stored
        std::string file_cell, driver_cell;  // as a CSV parser reads them back
    };
    // The first character decides: =, -, @, +, tab and CR get the mark, while a=1.gp3 and Ann -1
    // pass unchanged. A leading 0xA0 or 0xC9 becomes two UTF-8 bytes and gets no mark.
    const Case cases[] = {
        {"=", "=1+1.gp3", "=cmd|' /C calc'!A0", "'=1+1.gp3", "'=cmd|' /C calc'!A0"},
        {"-", "-x.gp3", "-Ann", "'-x.gp3", "'-Ann"},
        {"@", "@a", "@SUM(A1)", "'@a", "'@SUM(A1)"},
        {"+", "+1", "+1", "'+1", "'+1"},
        {"tab", "\tx.gp3", "\tAnn", "'\tx.gp3", "'\tAnn"},
        {"CR", "\rx.gp3", "\rAnn", "'\rx.gp3", "'\rAnn"},
        {"later in the text", "a=1.gp3", "Ann -1", "a=1.gp3", "Ann -1"},
        {"ISO 8859-1", "\xA0x.gp3", "\xC9mile", "\xC2\xA0x.gp3", "\xC3\x89mile"},
    };
    std::string table = header();
    std::vector<CsvCell> cells;
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileFacts f = race_facts();
        car_of(f).driver = c.driver;
        car_of(f).team = c.driver;
        car_of(f).engine = c.driver;
        table += row_of(f, c.name);
        ++row;
        for (const char* column : {"driver", "team", "engine"}) cells.push_back({row, column, c.driver_cell});
        cells.push_back({row, "file", c.file_cell});
        // A message quotes the name inside its sentence: it starts with a letter.
        table += row_of(refused_facts(RefusalKind::cannot_open, ENOENT), c.name);
        ++row;
        cells.push_back({row, "file", c.file_cell});
        // The comparison gives 1 when the cell starts with the added mark and 0 otherwise, so
        // substr drops exactly that mark: '-x.gp3 gives -x.gp3. It works because none of the names
        // above begins with an apostrophe of its own.
        cells.push_back({row, "message", "could not open file '" + c.file_cell.substr(c.file_cell[0] == '\'') +
                                             "': No such file or directory"});
    }
    expect_csv_table(table, static_cast<std::size_t>(row), cells);
}

TEST(CsvWriter, NumericCellsAndTheToolsOwnWordsAreNeverChanged) {
    FileFacts f = race_facts();
    // The release is kept in hundredths, so -5 is written -0.05, as 113 is 1.13.
    report_of(f).session.release = -5;  // -z-5
    report_of(f).session.race_type = -1;
    car_of(f).power_bhp = -12;
    race_result_of(f).position = -1;
    race_result_of(f).time = 0xF0000000u;
    saved_game_times_of(f).fastest_lap_position = -3;
    report_of(f).setup->arb_rear = -150;
    report_of(f).setup->rear_percent = -0.5;
    // A word that starts with "-" but comes from the tool, so it stays bare where a driver's name
    // of the same shape would get the mark.
    report_of(f).controller->aids[2].state = "---";
    // A mark would turn a number into text for the spreadsheet, so a leading minus stays as it is:
    // -12 here, against '-Ann for a driver.
    expect_csv_table(header() + row_of(f), 1,
                     {{1, "release", "-0.05"},
                      {1, "power_bhp", "-12"},
                      {1, "race_position", "-1"},
                      {1, "race_time", "------------"},
                      {1, "fastest_lap_position", "-3"},
                      {1, "arb_rear", "-150"},
                      {1, "rear_percent", "-0.5"},
                      {1, "spin_recovery", "---"}});
}

// The columns that pitwise/fields.hpp lists for other programs (the web
// page's table) are the header's, in order, with their kinds and paths.
TEST(FieldList, ColumnsAreTheHeadersInOrder) {
    StringSink sink;
    write_field_list_json(sink);
    const std::string fields = sink.take();
    EXPECT_EQ(fields.find('\n'), fields.size() - 1) << "one line";
    const std::size_t columns_at = fields.find("\"columns\":[");
    const std::size_t values_at = fields.find("\"values\":[");
    ASSERT_NE(columns_at, std::string::npos);
    ASSERT_NE(values_at, std::string::npos);
    // Cutting out the part between the two keys keeps names in the values list from passing as
    // columns. It relies on columns being written before values.
    const std::string columns = fields.substr(columns_at, values_at - columns_at);
    std::size_t at = 0, listed = 0;
    for (std::size_t from = 0; from <= kHeaderNames.size(); ++listed) {
        // After the last name find gives npos, which min turns into the length; from then becomes
        // length + 1 and ends the loop. For "a,b" from runs 0, 2, 4 and listed ends at 2.
        const std::size_t comma = std::min(kHeaderNames.find(',', from), kHeaderNames.size());
        const std::string name = kHeaderNames.substr(from, comma - from);
        // The closing quote in the search keeps lap_time from matching lap_time_ms, and starting
        // behind the previous find makes the order count.
        const std::size_t found = columns.find("{\"name\":\"" + name + "\",", at);
        ASSERT_NE(found, std::string::npos) << name << " after place " << at << " in " << columns;
        at = found + 1;
        from = comma + 1;
    }
    EXPECT_EQ(listed, width_of(kHeaderNames));
    // A column entry opens one brace, its words being a list in square brackets, so the braces
    // count the entries.
    const std::size_t entries = static_cast<std::size_t>(std::count(columns.begin(), columns.end(), '{'));
    EXPECT_EQ(entries, listed) << "no column beyond the header's";
    // Numbers in paths count from 0, also where the column's name counts from 1: leading_pair_2 is
    // leading_pair[1], while wheel_3 is wheels[3].
    for (const char* column : {
             R"({"name":"file","label":"file","kind":"text","path":"file"})",
             R"({"name":"lap_time","label":"lap time","kind":"lap time","path":"car.times.lap.time.text"})",
             R"({"name":"lap_time_ms","label":"lap time ms","kind":"milliseconds","path":"car.times.lap.time.ms"})",
             R"({"name":"race_time","label":"race time","kind":"race time","path":"car.times.race.time.text"})",
             R"({"name":"weather","label":"weather","kind":"flag","path":"weather.custom",)"
             R"("words":["custom","realistic"]})",
             R"({"name":"steering_help_marker","label":"steering help marker","kind":"flag",)"
             R"("path":"controller.aids[7].marker","words":["*",""]})",
             R"({"name":"wheel_3","label":"wheel 3","kind":"report text","path":"setup.wheels[3].text"})",
             R"({"name":"leading_pair_2","label":"leading pair 2","kind":"count","path":"setup.leading_pair[1]"})",
             R"({"name":"image_digest","label":"image digest","kind":"digest","path":"image_digest"})",
         }) {
        EXPECT_NE(columns.find(column), std::string::npos) << column;
    }
}

// The field list as data: the header's columns in order, each a value of
// the record (its path with the item's number as "[]"), the names of the
// values each their own, and the flags with their cells' words.
TEST(FieldList, DataIsTheHeadersColumnsAndTheRecordsValues) {
    std::string names;
    for (const ColumnDescription& column : csv_column_descriptions()) {
        if (!names.empty()) names += ',';
        names += column.name;
        // The true word marks a flag because the false one may be empty, as it is for the aid
        // markers.
        EXPECT_EQ(column.kind == "flag", !column.true_word.empty()) << column.name;
    }
    EXPECT_EQ(names, kHeaderNames);

    std::vector<std::string> paths, value_names;
    for (const ValueDescription& value : record_value_descriptions()) {
        paths.emplace_back(value.path);
        // Values without a name stay out of the uniqueness check but still give a path, so index i
        // in paths is index i in the descriptions. The lookup of lap_ms below depends on that.
        if (!value.name.empty()) value_names.emplace_back(value.name);
    }
    for (const ColumnDescription& column : csv_column_descriptions()) {
        std::string path(column.path);
        // Empties the brackets: controller.aids[7].marker becomes controller.aids[].marker. The
        // next search starts at open + 2, behind the pair just handled, so it does not find the
        // same bracket again.
        for (std::size_t open = path.find('['); open != std::string::npos; open = path.find('[', open + 2)) {
            path.erase(open + 1, path.find(']', open) - open - 1);
        }
        EXPECT_NE(std::find(paths.begin(), paths.end(), path), paths.end()) << column.name << ": " << path;
    }
    // adjacent_find compares neighbours, so equal names have to be brought together first.
    std::sort(value_names.begin(), value_names.end());
    EXPECT_EQ(std::adjacent_find(value_names.begin(), value_names.end()), value_names.end());
    const auto lap = std::find(paths.begin(), paths.end(), "car.times.lap.time.ms");
    ASSERT_NE(lap, paths.end());
    const ValueDescription& lap_ms = record_value_descriptions()[static_cast<std::size_t>(lap - paths.begin())];
    EXPECT_EQ(lap_ms.name, "lap_time_ms");
    EXPECT_EQ(lap_ms.type, "integer");
    EXPECT_TRUE(lap_ms.nullable);
    EXPECT_EQ(record_schema_id(), "urn:uuid:3b3e256a-26a9-4fb1-928b-b362b7993b8a");
}

}  // namespace
}  // namespace pitwise
