// Hostile files end to end: many out-of-range values in one file, a log whose
// difference wraps behind a car found by the search, packed bodies that end
// inside a back-reference or unpack to more than 64 MiB, and files that
// vanish between being named and being opened, each with the tool's whole
// output and exit status.
//
// The single faults live with the part of the tool they concern:
//   cli_test.cpp               missing file, directory, pipe, long paths
//   loader_test.cpp            file sizes up to 36 bytes, wrong magic, rejected
//                              kinds, wrong trailer, corrupt back-reference, a
//                              body of one flag byte, a stored body over 64 MiB
//   session_summary_test.cpp   every short-image threshold, player's car not found
//   player_car_test.cpp        invalid player references, the fallback search
//   controller_report_test.cpp wrapped logs, samples past the image, forced releases
//   setup_report_test.cpp      anti-roll-bar indices above 10, stop counts above
//                              4, car ids and tracks outside the setup store
//   read_only_test.cpp         the tool writes nothing
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/e2e_support.hpp"
#include "support/packed_stream.hpp"

namespace pitwise::testing {
namespace {

constexpr std::size_t kMaxImage = 64 * 1024 * 1024;
constexpr std::size_t kLengthForFlag = 82361;

Bytes packed_file(const PackedStream& body) {
    return make_file_from_body(kKindQuickRace | kPacked, body.bytes());
}

std::string error_line(const std::string& text) { return "*** " + text + "\n"; }
std::string truncated(int length) {
    return error_line("truncated hotlap or saved game: " + std::to_string(length) +
                      " bytes of game data, at least 82361 needed");
}

const std::string kZeroSummary =
    " GP3 1.13  Saved game for Melbourne\n"
    "  Level: Rookie -      Frame rate: inf FPS\n"
    "  Race type: Quickrace   Session: Unlimited practise\n"
    "  Weather type: Realistic\n";
const std::string kNotStarted = "  Session has not been started yet\n";

// The driver-aid block of a car whose fields are all zero, no aid available
// or enabled, over a log of quiet samples: every logged aid is marked.
const std::string kQuietAidBlock =
    "  F1 Auto Brake    : --- *   Clutch   dev/mode: digital / switched\n"
    "  F2 Auto Gear     : --- *            \n"
    "  F3 Spin Recovery : --- *   Brake    dev/mode: digital / switched\n"
    "  F4 Indestructible: --- *            \n"
    "  F5 Best Line     : ---     Throttle dev/mode: digital / switched\n"
    "  F6 Best Gear     : ---              \n"
    "  F7 Throttle Help : --- *   Steering dev/mode: digital / switched\n"
    "  F8 Steering Help : --- *            \n"
    "     SH percentage :   0%             max lock: 0       rwcs: 0%\n";

// A started 1.13 saved game with every other field zero; its 560 controller
// samples are quiet.
ImageBuilder zero_saved_game() {
    ImageBuilder b(Release::v113, kSavedGame113Length);
    b.session_started(1);
    return b;
}

void expect_output(const ToolRun& run, const std::string& after_header, int status = 0) {
    EXPECT_EQ(run.out, kBanner + file_header("f.gp3") + after_header);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, status);
}

// Every global field the summary names out of its range, a player reference
// that designates no record, and the search finding the one marked record,
// whose car id (63) lies past every per-car table's 22 entries and whose
// team (31) past the 11 team names; the track (16) has no setup slot.
TEST(BadInput, EveryOutOfRangeValueInOneFile) {
    constexpr int kCarId63 = 63, kTeam31 = 31;
    ImageBuilder b = zero_saved_game();
    b.track_index(16)
        .level(9)
        .level_variant(0xFFFF)
        .race_type(5)
        .session_mode(0x21)
        .session_minutes(0xFFFF)
        .session_time_left(0xFFFF)
        .weather_custom(1)
        .rain_probability(255)
        .frame_rate_divisor(0);
    b.player_car_ref(0, 4 + 932 * 3 + 1);  // between records 3 and 4
    b.car(0, 21).car_id(0xFF).power_raw(0xFFFF).weight_lb(0xFFFF).fuel_x64(0xFFFF);
    b.car(0, 21).fastest_lap_times(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    b.car_number(kCarId63, 99).driver_name(kCarId63, "Ghost Rider");
    b.team_name(kTeam31, "Phantom").engine_name(kTeam31, "Wraith");

    expect_output(run_on_file(make_file(kKindChampionship, b.bytes())),
                  " GP3 1.13  Saved game for ??\?\n"
                  "  Level: Unknown ?      Frame rate: inf FPS\n"
                  "  Race type: ???   Session: Unknown (65535 mins; ffff left)\n"
                  "  Weather type: Custom   Probability of rain: 255%\n"
                  " Car #99, was driven by Ghost Rider (Phantom - Wraith)\n"
                  "  Power: 3199 BHP, weight 29726 kg, fuel laps: 1024.0\n"
                  "  Fastest lap time: -:--.--- pos 0 (split1 -:--.---, split2 -:--.---)\n" +
                      kQuietAidBlock +
                      "  Setup:\n"
                      "  No setup stored for car id 63 at track 16\n");
}

// A race whose setup slot holds the largest value in every field: the index
// in use (0xFF with two setups only: record 1), anti-roll-bar indices past
// both tables, unknown setting and tyre codes, and a stop count far past the
// four stops a strategy has room for, for either strategy.
TEST(BadInput, EveryOutOfRangeSetupValueInOneRace) {
    const struct {
        std::uint8_t auto_pit;
        std::string strategy_line;
    } cases[] = {
        {0, "  Pitstop strategy: 255 stops (1%, 2%, 3%, 4%, ...)  (pitstops done: 200)\n"},
        {1, "  Automatic pitstop strategy: 200 stops (5%, 6%, 7%, 8%, ...)  (pitstops done: 200)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strategy_line);
        ImageBuilder b = zero_saved_game();
        b.session_mode(0x80).player_car(0, 0);
        b.car(0, 0).car_id(0x81).tyre_compound(9).pitstops_done(200);
        b.car_number(1, 7).driver_name(1, "Ann Ashdown").team_name(0, "Redline").engine_name(0, "V10 Alto");
        SetupSlotWriter slot = b.setup_slot(1, 0);
        slot.selected_setup(0xFF).two_setups_only(0xFF).auto_pit(c.auto_pit);
        slot.record(3).leading_pair(3, 3);  // the record 0xFF & 3 would pick
        SetupRecordWriter record = slot.record(1);
        record.leading_pair(255, 255)
            .row_of_six({255, 255, 255, 255, 255, 255})
            .rear_front_balance(255)
            .arb_indices(11, 0xFFFF)
            .lmh_setting(3)
            .tyre_type(6)
            .pit_stops(255, {1, 2, 3, 4})
            .auto_pit_stops(200, {5, 6, 7, 8});
        for (int row = 0; row < 7; ++row)
            for (int wheel = 0; wheel < 4; ++wheel) record.wheel(row, wheel, 255);

        expect_output(run_on_file(make_file(kKindChampionship, b.bytes())),
                      " GP3 1.13  Saved game for Melbourne\n"
                      "  Level: Rookie -      Frame rate: inf FPS\n"
                      "  Race type: Quickrace   Session: Race (0%, 0 laps)\n"
                      "  Weather type: Realistic\n"
                      " Car #7, driven by Ann Ashdown (Redline - V10 Alto)\n"
                      "  Power: 0 BHP, weight 0 kg, fuel laps: 0.0\n"
                      "  Race time after 0 lap(s): 0h00m00.000s pos 1, 0 lap(s) completed\n"
                      "  Qualify lap time: n/a      pos 0 on grid\n"
                      "  Fastest lap time: 0:00.000 pos 0\n" +
                          kQuietAidBlock +
                          "  Setup:\n"
                          "  255,255  R81.875:18.125F  255,255,255,255,255,255  ??\?\n"
                          "  ARB: F ????? R ????     Tyre type: ??? (current: ??\?)\n"
                          "  255/255/255/255/255/2550/127.5  255/255/255/255/255/2550/127.5\n"
                          "  255/255/255/255/255/2550/127.5  255/255/255/255/255/2550/127.5\n" +
                          c.strategy_line);
    }
}

// A hotlap with no reference in either block whose marked records carry car
// id 63, and a log whose end lies below its start: the car summary is
// printed, then the internal error ends the run before the next file.
TEST(BadInput, WrappedLogBehindASearchedCarEndsTheRun) {
    ImageBuilder b(Release::v113, kHotlap113LogSamples + 7 * 10);
    b.hotlap_flag(1).session_started(1).car_number(63, 63);
    b.car(0, 21).car_id(0xFF);
    b.car(1, 21).car_id(0xFF);
    b.log_header(0x100, 0xFF);
    const Bytes next = make_file(kKindChampionship, zero_saved_game().bytes());

    const ToolRun run = run_on_files({{"f.gp3", make_file(kKindHotlap, b.bytes())}, {"next.gp3", next}},
                                     {"f.gp3", "next.gp3"});
    expect_output(run,
                  " GP3 1.13  Hotlap for Melbourne\n"
                  "  Level: Rookie -      Frame rate: inf FPS\n"
                  "  Race type: Quickrace   Session: Unlimited practise\n"
                  "  Weather type: Realistic\n"
                  " Car #63, was driven by  ( - )\n"
                  "  Power: 0 BHP, weight 0 kg, fuel laps: 0.0\n"
                  "  Lap time: 0:00.000\n" +
                      kInternalError1,
                  1);
}

// How a packed body ends: a back-reference cut after its first byte is
// dropped, whatever distance that byte holds, so the image stays as long as
// the items before it; an image of exactly 64 MiB is read, one byte more is
// too large.
TEST(BadInput, PackedBodyEnds) {
    struct Case {
        const char* what;
        PackedStream body;
        std::string after_header;
    };
    std::vector<Case> cases;
    cases.push_back({"zero image 3 bytes short of the flag, then half a back-reference",
                     PackedStream().zeros(kLengthForFlag - 3).half_back_reference(1), truncated(82358)});
    cases.push_back({"half a back-reference reaching 8192 bytes before one literal",
                     PackedStream().literal(0).half_back_reference(8192), truncated(1)});
    cases.push_back({"nothing but half a back-reference: the stored body is the image",
                     PackedStream().half_back_reference(1), truncated(2)});
    cases.push_back({"64 MiB of image", PackedStream().zeros(kMaxImage), kZeroSummary + kNotStarted});
    cases.push_back({"64 MiB and one byte of image", PackedStream().zeros(kMaxImage + 1),
                     error_line("could not read file 'f.gp3': file too large")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_output(run_on_file(packed_file(c.body)), c.after_header);
    }
}

#if !defined(_WIN32)
// Names that are listed but lead nowhere (a symbolic link whose file was
// removed, a link to itself) among damaged files: each file gets its one
// line and the run goes on to the last file's report.
TEST(BadInput, DamagedAndVanishedFilesInOneRun) {
    ScratchDir dir;
    write_file(dir.file("half.gp3"),
               packed_file(PackedStream().zeros(kLengthForFlag - 3).half_back_reference(1)));
    write_file(dir.file("corrupt.gp3"),
               packed_file(PackedStream().literal('a').literal('b').back_reference(3, 3)));
    write_file(dir.file("huge.gp3"), packed_file(PackedStream().zeros(kMaxImage + 1)));
    write_file(dir.file("last.gp3"),
               make_file(kKindQuickRace, ImageBuilder(Release::v113, kSavedGame113Length).bytes()));
    write_file(dir.file("removed.gp3"), {});
    ASSERT_EQ(symlink("removed.gp3", dir.file("gone.gp3").c_str()), 0);
    ASSERT_EQ(unlink(dir.file("removed.gp3").c_str()), 0);
    ASSERT_EQ(symlink("loop.gp3", dir.file("loop.gp3").c_str()), 0);

    const ToolRun run =
        run_tool(PITWISE_BINARY, {"gone.gp3", "half.gp3", "loop.gp3", "corrupt.gp3", "huge.gp3", "last.gp3"},
                 dir.path());
    // clang-format off
    EXPECT_EQ(run.out, kBanner +
        file_header("gone.gp3") + error_line("could not open file 'gone.gp3': No such file or directory") +
        file_header("half.gp3") + truncated(82358) +
        file_header("loop.gp3") + error_line("could not open file 'loop.gp3': Too many levels of symbolic links") +
        file_header("corrupt.gp3") + error_line("could not unpack file 'corrupt.gp3': corrupt compressed data") +
        file_header("huge.gp3") + error_line("could not read file 'huge.gp3': file too large") +
        file_header("last.gp3") + kZeroSummary + kNotStarted);
    // clang-format on
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}
#endif

}  // namespace
}  // namespace pitwise::testing
