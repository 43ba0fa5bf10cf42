// `pitwise --csv` end to end: the header and one row for each kind of file,
// a mixed run read back by Python's csv module (one row per file, in order,
// every row as wide as the header, the header once) and its exit status, a
// bundled example's row cell by cell, and every cell against the JSON value
// its column names.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "e2e/e2e_support.hpp"
#include "e2e/machine_output_support.hpp"

namespace pitwise::testing {
namespace {

const std::string kBom = "\xEF\xBB\xBF";

std::string header_row() {
    const ToolRun run = run_tool(PITWISE_BINARY, {"--csv"});  // no file: the header alone
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind(kBom + "file,status,message,", 0), 0u) << run.out;
    return run.out;
}

TEST(CsvOutput, HeaderThenOneRowForEachKindOfFile) {
    const std::string header = header_row();
    expect_csv_table(header, 0);
    for (const MachineOutputCase& c : machine_output_cases()) {
        SCOPED_TRACE(c.what);
        const ToolRun run = run_case(c, "--csv");
        EXPECT_EQ(run.status, c.status == "reported" ? 0 : 2);
        EXPECT_EQ(run.err, "");
        ASSERT_EQ(run.out.rfind(header, 0), 0u) << run.out;
        std::vector<CsvCell> cells = {{1, "file", "f.gp3"},
                                      {1, "status", c.status},
                                      {1, "report_end", c.report_end},
                                      {1, "warnings", c.checksum_warning ? "checksum error" : ""}};
        if (c.message_start.empty()) cells.push_back({1, "message", ""});
        if (c.status == "error" || c.status == "ignored") cells.push_back({1, "release", ""});
        if (c.status == "stopped") cells.push_back({1, "auto_brake", ""});
        if (!c.options.empty()) cells.push_back({1, "release_forced", "true"});  // -z
        expect_csv_table(run.out, 1, cells);
        const std::string row = run.out.substr(header.size());
        if (!c.message_start.empty()) {
            EXPECT_NE(row.find(c.message_start), std::string::npos) << row;
        }
    }
}

TEST(CsvOutput, MixedRunHasOneRowPerFileInOrder) {
    std::vector<MachineOutputCase> cases;
    for (MachineOutputCase& c : machine_output_cases()) {
        if (c.options.empty()) cases.push_back(std::move(c));
    }
    std::vector<std::string> names;
    const ToolRun run = run_cases_in_one_run(cases, "--csv", &names);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "");
    std::vector<CsvCell> cells;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        cells.push_back({row, "file", names[i]});
        cells.push_back({row, "status", cases[i].status});
    }
    expect_csv_table(run.out, cases.size(), cells);

    const std::vector<MachineOutputCase> good(cases.begin(), cases.begin() + 2);
    const ToolRun good_run = run_cases_in_one_run(good, "--csv");
    EXPECT_EQ(good_run.status, 0);
    expect_csv_table(good_run.out, 2);
}

Bytes read_example(const std::string& name) {
    Bytes bytes;
    std::FILE* in = std::fopen((std::string(PITWISE_EXAMPLES_DIR) + "/" + name).c_str(), "rb");
    EXPECT_NE(in, nullptr) << name;
    if (in == nullptr) return bytes;
    for (int c; (c = std::fgetc(in)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
    std::fclose(in);
    return bytes;
}

// The bundled race, every cell the text report shows.
TEST(CsvOutput, RowOfTheExampleRace) {
    const ToolRun run = run_tool(PITWISE_BINARY, {"--csv", "race-100.gp3"}, PITWISE_EXAMPLES_DIR);
    EXPECT_EQ(run.status, 0);
    const std::string row = run.out.substr(std::min(run.out.size(), header_row().size()));
    EXPECT_EQ(row,
              "race-100.gp3,reported,,,,1.00,false,saved game,N\xC3\xBCrburgring,Ace,25.6,Championship Season,Race,"
              "custom,30,3,Cara Castell,Azure GP,Brava V10,766,599.64598,19.90625,,,,,,,"
              "12,0h18m45.927s,1125927,5,12,1:24.509,84509,20,"
              "1:28.134,88134,0:27.082,27082,0:58.106,58106,5,"
              "on,,off,,on,,off,,on,,off,,on,,on,*,"
              "digital,analog,10,digital,analog,20,digital,analog,30,digital,analog,40,35,35,15,"
              "13,10,53.5,46.5,20,18,14,11,9,6,Medium,3000,150,Soft Drys,Hard Drys,"
              "05/14/9/03/11/0450/58.5,05/14/9/03/11/0450/58.5,07/12/8/04/10/0520/60.0,07/12/8/04/10/0520/60.0,"
              "automatic,1,50%,1,"
              ",6916ad99384c10e1eb6046c53f48361a\r\n");
    expect_csv_table(run.out, 1, {{1, "driver", "Cara Castell"}, {1, "fastest_lap_time_ms", "88134"}});
}

// Every cell of every row is the JSON value its column names: files of
// every kind, the bundled examples and random builder-made reports.
TEST(CsvOutput, CellsAreTheJsonValuesTheirColumnsName) {
    std::vector<std::pair<std::string, Bytes>> files;
    int n = 0;
    for (const MachineOutputCase& c : machine_output_cases()) {
        if (c.exists && c.options.empty()) files.emplace_back("case" + std::to_string(n++) + ".gp3", c.file);
    }
    for (const char* name : {"hotlap-100.gp3", "hotlap-113.gp3", "qualifying-113.gp3", "race-100.gp3"}) {
        files.emplace_back(name, read_example(name));
    }
    for (auto& file : random_report_files(20250101, 30)) files.push_back(std::move(file));
    // Names a spreadsheet would run as formulas, and a driver's name too (a
    // name that starts with '-' would be an option here: the unit tests have it).
    ImageBuilder formula = realistic_hotlap(Release::v113);
    formula.driver_name(7, "=cmd|' /C calc'!A0");
    files.emplace_back("=1+1.gp3", make_file(kKindHotlap, formula.bytes()));
    const Bytes hotlap = make_file(kKindHotlap, realistic_hotlap(Release::v113).bytes());
    for (const char* name : {"@a", "+1"}) files.emplace_back(name, hotlap);
#if !defined(_WIN32)  // Windows names hold no control characters
    for (const char* name : {"\tx.gp3", "\rx.gp3"}) files.emplace_back(name, hotlap);
#endif
    expect_csv_matches_json(files, files.size() * 90);
}

}  // namespace
}  // namespace pitwise::testing
