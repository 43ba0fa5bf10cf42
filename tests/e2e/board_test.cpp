// The organiser's board from the command line (pitwise --board): one batch
// of files with every case the board meets, written in each of its forms and
// compared with the form kept beside the tests (tests/e2e/expected/board/);
// the rules as the command line gives them; the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "e2e/e2e_support.hpp"
#include "e2e/machine_output_support.hpp"
#include "support/record_check.hpp"

namespace pitwise::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kSpa = 12, kMonza = 13;

Bytes hotlap_file(const BoardLap& lap, bool packed = true, Trailer trailer = Trailer::correct) {
    return make_file(kKindHotlap, board_hotlap(lap).bytes(), packed, trailer);
}

BoardLap spa_lap(std::string driver, std::uint32_t split1, std::uint32_t split2, std::uint32_t lap,
                 std::vector<int> aids_on = {}, std::vector<int> aids_logged = {}) {
    BoardLap wanted;
    wanted.track = kSpa;
    wanted.driver = std::move(driver);
    wanted.split1 = split1;
    wanted.split2 = split2;
    wanted.lap = lap;
    wanted.aids_on = std::move(aids_on);
    wanted.aids_logged = std::move(aids_logged);
    return wanted;
}

// The batch, in the order named: two tracks; a tie; one driver twice; the
// same image under two names and re-packed; a lap ranked by its fastest lap;
// every reason but another track (the rules of the run are a release and a
// list of aids); names that are markup in Markdown, HTML or a spreadsheet,
// and letters outside ASCII. The file names stay within what Windows allows.
struct Batch {
    std::vector<NamedFile> files;
    std::vector<std::string> names;  // as given: "missing.gp3" is named but not written
};

Batch board_batch() {
    const BoardLap ann = spa_lap("Ann Aldo", 31100, 69900, 105100, {1, 2}, {1});
    BoardLap fastest = spa_lap("Fay Fast", 0, 0, 0xFFFFFFFF, {2});
    ImageBuilder from_fastest = board_hotlap(fastest);
    from_fastest.car(0, 6).fastest_lap_times(31500, 70500, 105600);  // the first lap set holds no time
    BoardLap monza = spa_lap("=HYPERLINK(\"http://x\")", 26000, 55000, 84321, {2});
    monza.track = kMonza;
    BoardLap old = spa_lap("Olly Old", 31900, 71000, 106250);
    old.release = Release::v100;
    ImageBuilder cut = board_hotlap(spa_lap("Cut Short", 31000, 69000, 104000));
    cut.log_header(0x00100000, 0x00100000 + 7 * 100000);  // far more samples than the image holds
    ImageBuilder no_lap = board_hotlap(spa_lap("Nola Lap", 0, 0, 0xFFFFFFFF));
    no_lap.car(0, 6).fastest_lap_times(0, 0, 0xFFFFFFFF);

    Batch batch;
    batch.files = {
        {"ann-fast.gp3", hotlap_file(ann)},
        {"bob.gp3", hotlap_file(spa_lap("B|ob <b>&amp; Brie", 31200, 70000, 105400, {}, {7}))},
        {"zoe.gp3", hotlap_file(spa_lap("Zo\xEB \"Z\" O'Neil", 31300, 70100, 105400))},
        {"ann-slow.gp3", hotlap_file(spa_lap("Ann Aldo  ", 31400, 70400, 106000))},
        {"ann-fast-copy.gp3", hotlap_file(ann)},
        {"ann-fast-unpacked.gp3", hotlap_file(ann, false)},
        {"Jurgen's [lap]_#1 & more.gp3", hotlap_file(spa_lap("J\xFCrgen *Star*_", 31600, 70600, 106999))},
        {"fastest.gp3", make_file(kKindHotlap, from_fastest.bytes())},
        {"monza.gp3", hotlap_file(monza)},
        {"spin.gp3", hotlap_file(spa_lap("Dee Spin", 30000, 68000, 103000, {3}))},
        {"release-100.gp3", hotlap_file(old)},
        {"cut-short.gp3", make_file(kKindHotlap, cut.bytes())},
        {"bad-checksum.gp3", hotlap_file(spa_lap("Bea Bad", 30500, 68500, 104500), true, Trailer::wrong)},
        {"race.gp3", make_file(kKindChampionship, realistic_saved_game(Release::v113).bytes())},
        {"no-lap.gp3", make_file(kKindHotlap, no_lap.bytes())},
        {"empty.gp3", {}},
    };
    for (const NamedFile& file : batch.files) batch.names.push_back(file.name);
    batch.names.insert(batch.names.begin() + 12, "missing.gp3");
    return batch;
}

const std::vector<std::string> kBatchRules = {"--release", "1.13", "--allow-aids", "F1,F2,F7"};

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ToolRun run_board(const Batch& batch, const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"--board"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back("--");  // a name the shell expanded is never an option
    arguments.insert(arguments.end(), batch.names.begin(), batch.names.end());
    return run_on_files(batch.files, arguments);
}

TEST(Board, EachFormIsTheKeptOne) {
    const Batch batch = board_batch();
    const struct {
        const char* form;  // the option, none for the text
        const char* kept;
    } forms[] = {{nullptr, "board.txt"}, {"--csv", "board.csv"}, {"--json", "board.jsonl"},
                 {"--markdown", "board.md"}, {"--html", "board.html"}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.kept);
        std::vector<std::string> options = kBatchRules;
        if (f.form != nullptr) options.push_back(f.form);
        const ToolRun run = run_board(batch, options);
        EXPECT_EQ(run.out, read_text(fs::path(PITWISE_EXPECTED_DIR) / "board" / f.kept));
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 1);  // files left out do not change it; missing.gp3, named but not there, does
    }
}

// The kept CSV and JSON Lines read as what they claim to be, one record per file named.
TEST(Board, KeptCsvAndJsonLinesParse) {
    const std::size_t files = board_batch().names.size();
    const fs::path kept = fs::path(PITWISE_EXPECTED_DIR) / "board";
    expect_csv_table(read_text(kept / "board.csv"), files,
                     {{1, "file", "ann-fast.gp3"},
                      {1, "position", "1"},
                      {3, "driver", "Zo\xC3\xAB \"Z\" O'Neil"},
                      {3, "position", "2"},
                      {4, "lap_from_fastest_lap", "true"},
                      {6, "driver", "'=HYPERLINK(\"http://x\")"},  // shown by a spreadsheet, never run
                      {7, "reason_code", "cannot_be_read"},  // problems first
                      {static_cast<int>(files), "reason_code", "not_best"}});  // laps that are not a driver's best last
    const std::string json = read_text(kept / "board.jsonl");
    expect_json_lines(json, files);
}

// Each file's place as the CSV gives it: the position, or the reason's code.
std::map<std::string, std::string> places(const std::string& csv) {
    std::map<std::string, std::string> result;
    for (const auto& record : csv_records_by_name(csv)) {
        const std::string& position = record.at("position");
        result[record.at("file")] = position.empty() ? record.at("reason_code") : "#" + position;
    }
    return result;
}

// The rules as the command line gives them.
TEST(Board, RulesFromTheCommandLine) {
    BoardLap monza = spa_lap("Mo Monza", 26000, 55000, 84321);
    monza.track = kMonza;
    BoardLap old = spa_lap("Olly Old", 31900, 71000, 106250);
    old.release = Release::v100;
    const std::vector<NamedFile> files = {
        {"spa.gp3", hotlap_file(spa_lap("Sam Spa", 31000, 69000, 104000))},
        {"spa-aids.gp3", hotlap_file(spa_lap("Al Aids", 30000, 68000, 103000, {1}, {7}))},
        {"spa-logged.gp3", hotlap_file(spa_lap("Lo Logged", 30100, 68100, 103100, {}, {4}))},
        {"monza.gp3", hotlap_file(monza)},
        {"old.gp3", hotlap_file(old)},
    };
    const struct {
        std::vector<std::string> rules;
        std::map<std::string, std::string> places;
    } cases[] = {
        {{}, {{"spa.gp3", "#3"}, {"spa-aids.gp3", "#1"}, {"spa-logged.gp3", "#2"}, {"monza.gp3", "#1"},
              {"old.gp3", "#4"}}},
        {{"--track", "monza"},
         {{"spa.gp3", "another_track"}, {"spa-aids.gp3", "another_track"}, {"spa-logged.gp3", "another_track"},
          {"monza.gp3", "#1"}, {"old.gp3", "another_track"}}},
        {{"--track=Spa-Francorchamps", "--release", "1.00"},
         {{"spa.gp3", "another_release"}, {"spa-aids.gp3", "another_release"},
          {"spa-logged.gp3", "another_release"}, {"monza.gp3", "another_track"}, {"old.gp3", "#1"}}},
        {{"--no-aids"},
         {{"spa.gp3", "#1"}, {"spa-aids.gp3", "aid_not_allowed"}, {"spa-logged.gp3", "aid_not_allowed"},
          {"monza.gp3", "#1"}, {"old.gp3", "#2"}}},
        {{"--allow-aids", "F1,F7"},
         {{"spa.gp3", "#2"}, {"spa-aids.gp3", "#1"}, {"spa-logged.gp3", "aid_not_allowed"}, {"monza.gp3", "#1"},
          {"old.gp3", "#3"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.rules));
        std::vector<std::string> arguments = {"--board", "--csv"};
        arguments.insert(arguments.end(), c.rules.begin(), c.rules.end());
        for (const NamedFile& f : files) arguments.push_back(f.name);
        const ToolRun run = run_on_files(files, arguments);
        EXPECT_EQ(places(run.out), c.places) << run.out;
        EXPECT_EQ(run.status, 0);
    }
}

// A fault of the command line reads no file: one line and the usage line on
// standard error, nothing on standard output, status 2.
TEST(Board, FaultsOfTheRules) {
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"--board", "--release", "1.05", "a.gp3"}, "pitwise: --release takes 1.00 or 1.13, not '1.05'\n"},
        {{"--board", "--allow-aids", "F0", "a.gp3"},
         "pitwise: --allow-aids takes aids F1 to F8 separated by commas (F2,F6), not 'F0'\n"},
        {{"--csv", "--no-aids", "a.gp3"}, "pitwise: option '--no-aids' works with --board or --season only\n"},
        {{"--board", "a.gp3", "--track"}, "pitwise: option '--track' needs a value\n"},
    };
    for (const auto& c : cases) expect_command_line_fault(c.arguments, c.error);
}

TEST(Board, NothingRankedIsABoardToo) {
    const ToolRun none = run_tool(PITWISE_BINARY, {"--board"});
    EXPECT_EQ(none.out, "Rules: every aid allowed\n\nNo hotlap is ranked.\n");
    EXPECT_EQ(none.status, 0);
    // A name that does not exist still has its row, and then the status is 1.
    const ToolRun missing = run_on_files({}, {"--board", "--markdown", "missing.gp3"});
    EXPECT_EQ(missing.out,
              "Rules: every aid allowed\n\nNo hotlap is ranked.\n\n## Left out\n\n| File | Entrant | Reason |\n"
              "| :--- | :--- | :--- |\n"
              "| missing.gp3 |  | cannot be read: could not open file 'missing.gp3': No such file or directory |\n");
    EXPECT_EQ(missing.status, 1);
}

#if !defined(_WIN32)
// A board that cannot be written is no success.
TEST(Board, FailedWriteIsStatusOne) {
    ScratchDir dir;
    write_file(dir.file("a.gp3"), hotlap_file({}));
    const ToolRun run = run_tool("/bin/bash", {"-c", "\"$@\" > /dev/full", "bash", PITWISE_BINARY, "--board", "a.gp3"},
                                 dir.path());
    EXPECT_EQ(run.err, "pitwise: cannot write the report: No space left on device\n");
    EXPECT_EQ(run.status, 1);
}
#endif

}  // namespace
}  // namespace pitwise::testing
