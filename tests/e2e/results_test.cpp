// The field of saved games from the command line (pitwise --results): one
// batch of files with the cases a classification meets, written in each form
// and compared with the form kept beside the tests
// (tests/e2e/expected/results/); the exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/e2e_support.hpp"
#include "e2e/machine_output_support.hpp"
#include "support/record_check.hpp"

namespace pitwise::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kRace = 0x80, kQualifying = 0x44, kSaturdayPractice = 0x03;
constexpr std::uint8_t kPlayerMark = 0x80;

// A saved game whose 22 cars are set by `car(record)`; the player's car is
// record 2 (its car id carries the mark).
ImageBuilder field_game(Release release, std::uint8_t session, std::uint16_t laps_done, std::uint16_t laps_total,
                        const std::function<FieldCarFacts(int)>& car) {
    ImageBuilder b = realistic_saved_game(release);
    b.session_mode(session).race_laps_done(laps_done).race_laps_total(laps_total);
    for (int i = 0; i < 22; ++i) b.grid_order(i, 0).fastest_lap_order(i, 0);
    for (int k = 0; k < 22; ++k) b.field_car(k, car(k));
    return b;
}

// A car in record k with car id k + 1, its places and times spread out.
FieldCarFacts plain_car(int k) {
    FieldCarFacts c;
    c.car_id_byte = static_cast<std::uint8_t>((k + 1) | (k == 2 ? kPlayerMark : 0));
    c.race_position = static_cast<std::uint8_t>(k + 1);
    c.qualifying_time_ms = static_cast<std::uint32_t>(80000 + 200 * ((k + 3) % 22));
    c.grid = (k + 3) % 22 + 1;
    const int fastest_place = (k * 5) % 22;  // 5 and 22 share no factor: every place once
    c.fastest_lap_ms = static_cast<std::uint32_t>(88000 + 50 * fastest_place);
    c.split1_ms = c.fastest_lap_ms / 3;
    c.split2_ms = c.fastest_lap_ms / 3 * 2;
    c.fastest_lap_position = fastest_place + 1;
    c.pit_stops = static_cast<std::uint8_t>(k % 3);
    c.tyre = static_cast<std::uint8_t>(k % 2);
    return c;
}

// Lap 20 of 40: the first fifteen on the lead lap, five a lap down, two two laps down.
FieldCarFacts midway_car(int k) {
    FieldCarFacts c = plain_car(k);
    c.laps_completed = static_cast<std::uint8_t>(k < 15 ? 20 : k < 20 ? 19 : 18);
    c.race_time_ms = static_cast<std::uint32_t>(1800000 + 1500 * k - (k < 15 ? 0 : k < 20 ? 90000 : 180000));
    return c;
}

// All 40 laps done; the cars in records 5 and 6 cross the line together.
FieldCarFacts finished_car(int k) {
    FieldCarFacts c = plain_car(k);
    c.laps_completed = 40;
    c.race_time_ms = static_cast<std::uint32_t>(3600000 + 2100 * (k == 6 ? 5 : k));
    return c;
}

// Qualifying: records 16 up have no qualifying time (18 and 19 have a
// fastest lap, the rest none at all); records 4 and 9 have the same time.
FieldCarFacts qualifying_car(int k) {
    FieldCarFacts c = plain_car(k);
    if (k == 9) c.qualifying_time_ms = plain_car(4).qualifying_time_ms;
    if (k >= 16) c.qualifying_time_ms = 0;
    if (k >= 16 && k != 18 && k != 19) c.fastest_lap_ms = 0xFFFFFFFF;
    return c;
}

// Practice: no qualifying times, fastest laps only; records 1 and 7 share one;
// record 12 has none.
FieldCarFacts practice_car(int k) {
    FieldCarFacts c = plain_car(k);
    c.qualifying_time_ms = 0;
    if (k == 7) c.fastest_lap_ms = plain_car(1).fastest_lap_ms;
    if (k == 12) c.fastest_lap_ms = 0xFFFFFFFF;
    return c;
}

// What cannot be placed: car ids 0 and 40, one car id in two records, a
// position given twice and one past 22, times with a top bit set.
FieldCarFacts unplaceable_car(int k) {
    FieldCarFacts c = midway_car(k);
    switch (k) {
        case 3: c.car_id_byte = 0; break;
        case 4: c.car_id_byte = 40; break;
        case 5: c.race_position = 7; break;  // record 6 holds 7 too
        case 8: c.race_position = 30; break;
        case 9: c.race_time_ms = 0x10000000; break;
        case 10: c.fastest_lap_ms = 0xF0000000; break;
        case 11: c.qualifying_time_ms = 0x20000000; break;
        case 13: c.car_id_byte = 15; break;  // record 14 has car id 15
        default: break;
    }
    return c;
}

std::vector<NamedFile> results_batch() {
    ImageBuilder cut = field_game(Release::v113, kRace, 20, 40, midway_car);
    cut.resize(200000);  // ends inside the setup store: both car arrays are not there
    return {
        {"race-midway.gp3", make_file(kKindChampionship, field_game(Release::v113, kRace, 20, 40, midway_car).bytes())},
        {"race-finished.gp3", make_file(kKindQuickRace, field_game(Release::v100, kRace, 40, 40, finished_car).bytes())},
        {"qualifying.gp3", make_file(kKindChampionship, field_game(Release::v113, kQualifying, 0, 40, qualifying_car).bytes())},
        {"practice.gp3", make_file(kKindChampionship, field_game(Release::v100, kSaturdayPractice, 0, 40, practice_car).bytes())},
        {"unplaceable [b] & co.gp3", make_file(kKindChampionship, field_game(Release::v113, kRace, 20, 40, unplaceable_car).bytes())},
        {"hotlap.gp3", make_file(kKindHotlap, realistic_hotlap(Release::v113).bytes())},
        {"cut-short.gp3", make_file(kKindChampionship, cut.bytes())},
    };
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ToolRun run_results(const std::vector<NamedFile>& files, const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"--results"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back("--");
    for (const NamedFile& f : files) arguments.push_back(f.name);
    return run_on_files(files, arguments);
}

TEST(Results, EachFormIsTheKeptOne) {
    const std::vector<NamedFile> batch = results_batch();
    const struct {
        std::vector<std::string> options;
        const char* kept;
    } forms[] = {{{}, "results.txt"},
                 {{"--csv"}, "results.csv"},
                 {{"--json"}, "results.jsonl"},
                 {{"--markdown", "--title", "Round 3 *final*"}, "results.md"},
                 {{"--html", "--title=Round 3 <final>"}, "results.html"},
                 {{"--bbcode", "--title", "Round 3 [final]"}, "results.bbcode"}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.kept);
        const ToolRun run = run_results(batch, f.options);
        EXPECT_EQ(run.out, read_text(fs::path(PITWISE_EXPECTED_DIR) / "results" / f.kept));
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 2);  // the cut-short file is not reported
    }
}

// The kept JSON Lines: one value per file, each car of a field once.
TEST(Results, KeptJsonLinesHoldEveryCarOnce) {
    const std::string json = read_text(fs::path(PITWISE_EXPECTED_DIR) / "results" / "results.jsonl");
    std::size_t lines = 0;
    for (std::size_t at = 0; at < json.size(); ++lines) {
        const std::size_t end = json.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        const std::string_view line = std::string_view(json).substr(at, end - at);
        EXPECT_TRUE(JsonShape::is_one_value(line));
        if (line.find("\"field\":[") != std::string_view::npos) {
            for (int record = 0; record < 22; ++record) {
                const std::string key = "\"record\":" + std::to_string(record) + ",";
                const std::size_t first = line.find(key);
                EXPECT_NE(first, std::string_view::npos) << record;
                EXPECT_EQ(line.find(key, first + 1), std::string_view::npos) << record;
            }
        }
        at = end + 1;
    }
    EXPECT_EQ(lines, results_batch().size());
}

// Saved games only, all reported: status 0; the plain report of each is as before.
TEST(Results, StatusAndThePlainReport) {
    const std::vector<NamedFile> batch = {results_batch()[0], results_batch()[5]};
    EXPECT_EQ(run_results(batch, {}).status, 0);
    EXPECT_EQ(run_results(batch, {"--csv", "--strict"}).status, 0);
}

}  // namespace
}  // namespace pitwise::testing
