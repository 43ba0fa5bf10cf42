// The car setup block of the report: the setup in use of the player's car at
// the file's track and, in a race, the pit strategy. Every test compares the
// tool's whole standard output.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/e2e_support.hpp"

namespace pitwise::testing {
namespace {

constexpr std::uint8_t kSessionQualifying = 0x44;
constexpr std::uint8_t kSessionRace = 0x80;

// A started 1.13 saved game at Melbourne in unlimited practice. The player's
// car is record 0 of CarBlock 0 with car id 1 and a player mark; its
// controller samples are quiet and every setup byte is 0.
ImageBuilder saved_game() {
    ImageBuilder b(Release::v113, kSavedGame113Length);
    b.frame_rate_divisor(8).session_started(1).car_number(1, 5).driver_name(1, "Ann Ashdown")
        .team_name(0, "Redline").engine_name(0, "V10 Alto").player_car(0, 0);
    b.car(0, 0).car_id(0x81);
    for (std::size_t s = 0; s < 560; ++s) b.sample_aid_bits(s, 0xF9);
    return b;
}

ImageBuilder race() {
    ImageBuilder b = saved_game();
    b.session_mode(kSessionRace).race_distance_percent(100).race_laps_total(53);
    return b;
}

const std::string kPracticeLines =
    "  Race type: Quickrace   Session: Unlimited practise\n"
    "  Weather type: Realistic\n";
const std::string kCarLine = " Car #5, driven by Ann Ashdown (Redline - V10 Alto)\n";
const std::string kPowerLine = "  Power: 0 BHP, weight 0 kg, fuel laps: 0.0\n";
const std::string kFastestLap = "  Fastest lap time: 0:00.000 pos 0\n";
const std::string kAidBlock =
    "  F1 Auto Brake    : ---     Clutch   dev/mode: digital / switched\n"
    "  F2 Auto Gear     : ---              \n"
    "  F3 Spin Recovery : ---     Brake    dev/mode: digital / switched\n"
    "  F4 Indestructible: ---              \n"
    "  F5 Best Line     : ---     Throttle dev/mode: digital / switched\n"
    "  F6 Best Gear     : ---              \n"
    "  F7 Throttle Help : ---     Steering dev/mode: digital / switched\n"
    "  F8 Steering Help : ---              \n"
    "     SH percentage :   0%             max lock: 0       rwcs: 0%\n";

std::string report_start(const std::string& track = "Melbourne", const std::string& session_lines = kPracticeLines,
                         const std::string& car_lines = kCarLine + kPowerLine + kFastestLap) {
    return kBanner + file_header("f.gp3") + " GP3 1.13  Saved game for " + track + "\n" +
           "  Level: Rookie -      Frame rate: 32.0 FPS\n" + session_lines + car_lines + kAidBlock +
           "  Setup:\n";
}

const std::string kRaceStart = report_start(
    "Melbourne",
    "  Race type: Quickrace   Session: Race (100%, 53 laps)\n"
    "  Weather type: Realistic\n",
    kCarLine + kPowerLine +
        "  Race time after 0 lap(s): 0h00m00.000s pos 1, 0 lap(s) completed\n"
        "  Qualify lap time: n/a      pos 0 on grid\n" +
        kFastestLap);

const std::string kFirstLine = "  0,0  R50.000:50.000F  0,0,0,0,0,0  Low\n";
const std::string kArbLine = "  ARB: F 00000 R 0000     Tyre type: Soft Drys\n";
const std::string kWheelLines =
    "  00/0/0/00/00/0000/0.0  00/0/0/00/00/0000/0.0\n"
    "  00/0/0/00/00/0000/0.0  00/0/0/00/00/0000/0.0\n";

void expect_output(const ImageBuilder& b, const std::string& expected) {
    const ToolRun run = run_on_file(make_file(kKindQuickRace, b.bytes()));
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// ---- the setup line --------------------------------------------------------

TEST(SetupReport, SetupLineWithBalanceSharesAndSetting) {
    struct Case {
        std::uint8_t balance;
        std::uint8_t lmh;
        const char* line;
    };
    const Case cases[] = {
        {0, 0, "  12,9  R50.000:50.000F  20,18,14,11,9,6  Low\n"},
        {20, 1, "  12,9  R52.500:47.500F  20,18,14,11,9,6  Medium\n"},
        {255, 2, "  12,9  R81.875:18.125F  20,18,14,11,9,6  High\n"},
        {1, 3, "  12,9  R50.125:49.875F  20,18,14,11,9,6  ???\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "balance " << int{c.balance});
        ImageBuilder b = saved_game();
        // Record 3 is in use; record 0 holds other numbers.
        SetupSlotWriter slot = b.setup_slot(1, 0);
        slot.selected_setup(3).record(0).leading_pair(1, 1).row_of_six({1, 1, 1, 1, 1, 1}).rear_front_balance(99);
        slot.record(3).leading_pair(12, 9).row_of_six({20, 18, 14, 11, 9, 6}).rear_front_balance(c.balance)
            .lmh_setting(c.lmh);
        expect_output(b, report_start() + c.line + kArbLine + kWheelLines);
    }
}

// ---- anti-roll bars and tyres -----------------------------------------------

TEST(SetupReport, ArbAndTyreLine) {
    struct Case {
        std::uint16_t front, rear;
        std::uint8_t tyre_type, tyre_compound;
        const char* line;
    };
    const Case cases[] = {
        {0, 0, 2, 2, "  ARB: F 00000 R 0000     Tyre type: Intermediate\n"},
        {10, 10, 0, 5, "  ARB: F 12500 R 1250     Tyre type: Soft Drys (current: Monsoon)\n"},
        {4, 7, 6, 9, "  ARB: F 02000 R 0550     Tyre type: ??? (current: ??\?)\n"},
        {1, 9, 7, 7, "  ARB: F 00500 R 1000     Tyre type: ???\n"},
        // Indices past the tables' eleven entries; the fields are 16 bits wide.
        {11, 1, 3, 3, "  ARB: F ????? R 0050     Tyre type: Hard Wets\n"},
        {5, 0xFFFF, 4, 1, "  ARB: F 03000 R ????     Tyre type: Soft Wets (current: Hard Drys)\n"},
        {0x100, 0x100, 1, 1, "  ARB: F ????? R ????     Tyre type: Hard Drys\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "front " << c.front << ", rear " << c.rear);
        ImageBuilder b = saved_game();
        b.setup_slot(1, 0).record(0).arb_indices(c.front, c.rear).tyre_type(c.tyre_type);
        b.car(0, 0).tyre_compound(c.tyre_compound);
        expect_output(b, report_start() + kFirstLine + c.line + kWheelLines);
    }
}

// ---- wheels ---------------------------------------------------------------

TEST(SetupReport, WheelLinesInTheOrder2301) {
    ImageBuilder b = saved_game();
    SetupRecordWriter record = b.setup_slot(1, 0).record(0);
    // Rows 0 to 4: the row's tens and the wheel number plus 1 (row 2 of wheel 3: 24).
    const std::uint8_t row5[4] = {45, 0, 255, 1};
    const std::uint8_t row6[4] = {117, 0, 255, 1};
    for (int w = 0; w < 4; ++w) {
        for (int row = 0; row < 5; ++row) record.wheel(row, w, static_cast<std::uint8_t>(10 * row + w + 1));
        record.wheel(5, w, row5[w]).wheel(6, w, row6[w]);
    }
    expect_output(b, report_start() + kFirstLine + kArbLine +
                         "  03/13/23/33/43/2550/127.5  04/14/24/34/44/0010/0.5\n"
                         "  01/11/21/31/41/0450/58.5  02/12/22/32/42/0000/0.0\n");
}

// ---- pit strategy -----------------------------------------------------------

TEST(SetupReport, NoStrategyLineOutsideARace) {
    struct Case {
        std::uint8_t session;
        const char* session_line;
    };
    const Case cases[] = {
        {0x00, "  Race type: Quickrace   Session: Unlimited practise\n"},
        {kSessionQualifying, "  Race type: Quickrace   Session: Qualify (0 mins; 0 left)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.session});
        ImageBuilder b = saved_game();
        b.session_mode(c.session);
        b.setup_slot(1, 0).auto_pit(1).record(0).pit_stops(2, {30, 60}).auto_pit_stops(1, {50});
        b.car(0, 0).pitstops_done(3);
        expect_output(b, report_start("Melbourne", std::string(c.session_line) + "  Weather type: Realistic\n") +
                             kFirstLine + kArbLine + kWheelLines);
    }
}

TEST(SetupReport, PitStrategyLineInARace) {
    struct Case {
        const char* name;
        std::uint8_t auto_pit;
        std::uint8_t manual_count;
        std::vector<std::uint8_t> manual;
        std::uint8_t auto_count;
        std::vector<std::uint8_t> automatic;
        std::uint8_t done;
        const char* line;
    };
    const Case cases[] = {
        {"manual, none", 0, 0, {}, 3, {25, 50, 75}, 0, "  Pitstop strategy: 0 stops\n"},
        {"manual, none, two done", 0, 0, {}, 0, {}, 2, "  Pitstop strategy: 0 stops  (pitstops done: 2)\n"},
        {"manual, one", 0, 1, {45}, 0, {}, 1, "  Pitstop strategy: 1 stops (45%)  (pitstops done: 1)\n"},
        {"manual, two, none done", 0, 2, {30, 60}, 0, {}, 0,
         "  Pitstop strategy: 2 stops (30%, 60%)  (pitstops done: 0)\n"},
        {"manual, four", 0, 4, {20, 40, 60, 80}, 0, {}, 0,
         "  Pitstop strategy: 4 stops (20%, 40%, 60%, 80%)  (pitstops done: 0)\n"},
        {"manual, five", 0, 5, {10, 20, 30, 40}, 0, {}, 1,
         "  Pitstop strategy: 5 stops (10%, 20%, 30%, 40%, ...)  (pitstops done: 1)\n"},
        {"manual, 255", 0, 255, {10, 20, 30, 40}, 0, {}, 0,
         "  Pitstop strategy: 255 stops (10%, 20%, 30%, 40%, ...)  (pitstops done: 0)\n"},
        {"automatic, three", 1, 1, {99}, 3, {25, 50, 75}, 0,
         "  Automatic pitstop strategy: 3 stops (25%, 50%, 75%)  (pitstops done: 0)\n"},
        {"automatic, none", 1, 2, {30, 60}, 0, {}, 0, "  Automatic pitstop strategy: 0 stops\n"},
        {"automatic, none, one done", 1, 2, {30, 60}, 0, {}, 1,
         "  Automatic pitstop strategy: 0 stops  (pitstops done: 1)\n"},
        {"automatic, six", 0x40, 0, {}, 6, {5, 15, 25, 35}, 2,
         "  Automatic pitstop strategy: 6 stops (5%, 15%, 25%, 35%, ...)  (pitstops done: 2)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageBuilder b = race();
        SetupSlotWriter slot = b.setup_slot(1, 0);
        slot.auto_pit(c.auto_pit).record(0).pit_stops(c.manual_count, c.manual).auto_pit_stops(c.auto_count,
                                                                                               c.automatic);
        // What follows each list: the wheel table after the manual one, the
        // next record after the automatic one. Neither is a stop.
        for (int w = 0; w < 4; ++w) slot.record(0).wheel(0, w, 7);
        slot.record(1).leading_pair(77, 88);
        b.car(0, 0).pitstops_done(c.done);
        expect_output(b, kRaceStart + kFirstLine + kArbLine +
                             "  07/0/0/00/00/0000/0.0  07/0/0/00/00/0000/0.0\n"
                             "  07/0/0/00/00/0000/0.0  07/0/0/00/00/0000/0.0\n" +
                             c.line);
    }
}

// ---- which slot --------------------------------------------------------------

// The far corner of the store: car id 22 at track 15.
TEST(SetupReport, LastSlotOfTheStore) {
    ImageBuilder b = saved_game();
    b.track_index(15).car_number(22, 23).driver_name(22, "Vic Westmore").team_name(10, "Granite")
        .engine_name(10, "Kinetic");
    b.car(0, 0).car_id(0x56);
    b.setup_slot(22, 15).selected_setup(1).record(1).leading_pair(22, 15).tyre_type(4).wheel(6, 3, 200);
    b.car(0, 0).tyre_compound(4);
    expect_output(b, report_start("Suzuka", kPracticeLines,
                                  " Car #23, driven by Vic Westmore (Granite - Kinetic)\n" + kPowerLine +
                                      kFastestLap) +
                         "  22,15  R50.000:50.000F  0,0,0,0,0,0  Low\n"
                         "  ARB: F 00000 R 0000     Tyre type: Soft Wets\n"
                         "  00/0/0/00/00/0000/0.0  00/0/0/00/00/0000/100.0\n"
                         "  00/0/0/00/00/0000/0.0  00/0/0/00/00/0000/0.0\n");
}

TEST(SetupReport, NoSetupStoredOutsideCarIds1To22AndTracks0To15) {
    struct Case {
        std::uint8_t car_id_byte;
        std::int32_t track;
        const char* track_name;
        const char* car_line;
        const char* setup;
    };
    const Case cases[] = {
        // Car id 0 takes team index 0.
        {0x80, 0, "Melbourne", " Car #0, driven by  (Redline - V10 Alto)\n",
         "  No setup stored for car id 0 at track 0\n"},
        // Car id 23's driver entry is the first team name; its team 11 the first engine name.
        {23, 2, "Buenos Aires", " Car #0, driven by Redline (V10 Alto - )\n",
         "  No setup stored for car id 23 at track 2\n"},
        {0xFF, 15, "Suzuka", " Car #0, driven by  ( - )\n", "  No setup stored for car id 63 at track 15\n"},
        {0x81, -1, "???", kCarLine.c_str(), "  No setup stored for car id 1 at track -1\n"},
        {0x81, 16, "???", kCarLine.c_str(), "  No setup stored for car id 1 at track 16\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        ImageBuilder b = saved_game();
        b.track_index(c.track);
        b.car(0, 0).car_id(c.car_id_byte);
        expect_output(b, report_start(c.track_name, kPracticeLines, c.car_line + kPowerLine + kFastestLap) +
                             c.setup);
    }
}

}  // namespace
}  // namespace pitwise::testing
