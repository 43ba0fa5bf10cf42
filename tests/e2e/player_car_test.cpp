// The player car summary: the car line, the power line, the hotlap's lap
// line and the saved game's race, qualifying and fastest-lap lines.
//
// Each test compares the report exactly, from the banner down to the last
// line of the car summary (the driver-aid lines that follow are not shown).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.hpp"

namespace pitwise::testing {
namespace {

std::string head_of_report(const ImageBuilder& b, std::uint8_t kind) {
    const ToolRun run = run_on_file(make_file(kind, b.bytes()));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::size_t at = run.out.find("\n  F1 ");
    EXPECT_NE(at, std::string::npos) << run.out;
    return at == std::string::npos ? run.out : run.out.substr(0, at + 1);
}

std::string report(const std::string& text) { return kBanner + file_header("f.gp3") + text; }

const std::string kLevelLine = "  Level: Rookie -      Frame rate: 32.0 FPS\n";
const std::string kRealistic = "  Weather type: Realistic\n";

// ---- hotlap ----------------------------------------------------------------

// Car id 7 (team 3). CarBlock 1 holds the car that is described; CarBlock 0
// the one whose times are shown, with other power, weight and fuel, so a
// line taken from the wrong block shows.
ImageBuilder hotlap(Release release) {
    ImageBuilder b(release, release == Release::v100 ? kHotlap100LogSamples : kHotlap113LogSamples);
    b.hotlap_flag(1).log_header(0, 0).frame_rate_divisor(8).session_started(1);
    b.car_number(7, 27).driver_name(7, "Gia Greystone").team_name(3, "Meridian").engine_name(3, "Dynamo");
    b.player_car(1, 6).player_car(0, 6);
    b.car(1, 6).car_id(0x47).power_raw(16000).weight_lb(1320).fuel_x64(1410)
        .lap_times_a(1, 2, 3).fastest_lap_times(4, 5, 6);
    b.car(0, 6).car_id(0x47).power_raw(100).weight_lb(1).fuel_x64(1)
        .lap_times_a(31204, 70118, 105337).fastest_lap_times(30000, 60000, 90000);
    return b;
}

std::string hotlap_head(const char* release) {
    return std::string(" GP3 ") + release + "  Hotlap for Melbourne\n" + kLevelLine +
           "  Race type: Quickrace   Session: Unlimited practise\n" + kRealistic;
}

const std::string kHotlapCar = " Car #27, driven by Gia Greystone (Meridian - Dynamo)\n";
const std::string kHotlapCarBySearch = " Car #27, was driven by Gia Greystone (Meridian - Dynamo)\n";
const std::string kHotlapPower = "  Power: 781 BHP, weight 599 kg, fuel laps: 22.0\n";

TEST(PlayerCarHotlap, EachReleaseTakesTheCarFromBlock1AndTheLapFromBlock0) {
    for (const Release release : {Release::v100, Release::v113}) {
        const char* name = release == Release::v100 ? "1.00" : "1.13";
        SCOPED_TRACE(name);
        EXPECT_EQ(head_of_report(hotlap(release), kKindHotlap),
                  report(hotlap_head(name) + kHotlapCar + kHotlapPower +
                         "  Lap time: 1:45.337 (split1 0:31.204, split2 1:10.118)\n"));
    }
}

TEST(PlayerCarHotlap, LapLineChoosesBetweenTheTwoTriples) {
    struct Triple {
        std::uint32_t split1, split2, lap;
    };
    struct Case {
        const char* what;
        Triple a;        // lap_times_a
        Triple fastest;  // fastest_lap_times
        std::string line;
    };
    const Case cases[] = {
        {"largest valid lap keeps the first triple", {31204, 70118, 0x0FFFFFFF}, {30000, 60000, 90000},
         "  Lap time: 4473:55.455 (split1 0:31.204, split2 1:10.118)\n"},
        {"first lap 0x10000000: fastest triple", {31204, 70118, 0x10000000}, {30000, 60000, 90000},
         "  Lap time: 1:30.000 (split1 0:30.000, split2 1:00.000)\n"},
        {"first lap all ones: fastest triple", {31204, 70118, 0xFFFFFFFF}, {30000, 60000, 90000},
         "  Lap time: 1:30.000 (split1 0:30.000, split2 1:00.000)\n"},
        {"both laps invalid", {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, {27000, 58000, 0x10000000},
         "  Lap time: -:--.--- (split1 0:27.000, split2 0:58.000)\n"},
        {"split1 0 leaves out the splits", {0, 70118, 105337}, {30000, 60000, 90000},
         "  Lap time: 1:45.337\n"},
        {"fastest triple with split1 0", {1, 2, 0x10000000}, {0, 60000, 90000}, "  Lap time: 1:30.000\n"},
        {"invalid splits print placeholders", {0x10000000, 0xFFFFFFFF, 105337}, {30000, 60000, 90000},
         "  Lap time: 1:45.337 (split1 -:--.---, split2 -:--.---)\n"},
        {"ten-minute lap", {0x10000000, 0, 0x10000000}, {300000, 450000, 600000},
         "  Lap time: 10:00.000 (split1 5:00.000, split2 7:30.000)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageBuilder b = hotlap(Release::v100);
        b.car(0, 6).lap_times_a(c.a.split1, c.a.split2, c.a.lap)
            .fastest_lap_times(c.fastest.split1, c.fastest.split2, c.fastest.lap);
        EXPECT_EQ(head_of_report(b, kKindHotlap), report(hotlap_head("1.00") + kHotlapCar + kHotlapPower + c.line));
    }
}

TEST(PlayerCarHotlap, FallbackSearch) {
    struct Case {
        const char* what;
        void (*set)(ImageBuilder&);
        std::string lap_line;
    };
    const Case cases[] = {
        {"CarBlock 0 unreferenced: its first marked record gives the lap",
         [](ImageBuilder& b) {
             b.player_car_ref(0, 0);
             b.car(0, 6).car_id(0x07);
             b.car(0, 4).car_id(0x45).lap_times_a(1000, 2000, 3000);
             b.car(0, 9).car_id(0x8A).lap_times_a(4000, 5000, 6000);
         },
         "  Lap time: 0:03.000 (split1 0:01.000, split2 0:02.000)\n"},
        {"neither block referenced: both searched",
         [](ImageBuilder& b) { b.player_car_ref(0, 0).player_car_ref(1, 0); },
         "  Lap time: 1:45.337 (split1 0:31.204, split2 1:10.118)\n"},
        {"CarBlock 0 unreferenced and unmarked: no lap record",
         [](ImageBuilder& b) {
             b.player_car_ref(0, 0);
             b.car(0, 6).car_id(0x07);
         },
         "  Lap time: -:--.---\n"},
        {"CarBlock 0's invalid reference counts as none",
         [](ImageBuilder& b) {
             b.player_car_ref(0, 4 + 932 * 6 + 2);
             b.car(0, 6).car_id(0x07);
         },
         "  Lap time: -:--.---\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageBuilder b = hotlap(Release::v113);
        c.set(b);
        EXPECT_EQ(head_of_report(b, kKindHotlap),
                  report(hotlap_head("1.13") + kHotlapCarBySearch + kHotlapPower + c.lap_line));
    }
}

TEST(PlayerCar, PowerWeightAndFuel) {
    struct Case {
        std::uint16_t power_raw, weight_lb, fuel_x64;
        std::string line;
    };
    const Case cases[] = {
        {20480, 1300, 100, "  Power: 1000 BHP, weight 590 kg, fuel laps: 1.6\n"},
        {65535, 1000, 64, "  Power: 3199 BHP, weight 454 kg, fuel laps: 1.0\n"},
        {1, 0, 0, "  Power: 0 BHP, weight 0 kg, fuel laps: 0.0\n"},
        {512, 65535, 65535, "  Power: 25 BHP, weight 29726 kg, fuel laps: 1024.0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ImageBuilder b = hotlap(Release::v100);
        b.car(1, 6).power_raw(c.power_raw).weight_lb(c.weight_lb).fuel_x64(c.fuel_x64);
        EXPECT_EQ(head_of_report(b, kKindHotlap),
                  report(hotlap_head("1.00") + kHotlapCar + c.line +
                         "  Lap time: 1:45.337 (split1 0:31.204, split2 1:10.118)\n"));
    }
}

TEST(PlayerCar, CarLineNamesByCarIdAndTeam) {
    struct Case {
        std::uint8_t car_id;
        std::string line;
    };
    const Case cases[] = {
        {0x01, " Car #11, driven by Driver 1 (Team 0 - Engine 0)\n"},
        {0x02, " Car #12, driven by Driver 2 (Team 0 - Engine 0)\n"},
        {0x03, " Car #13, driven by Driver 3 (Team 1 - Engine 1)\n"},
        {0x04, " Car #14, driven by Driver 4 (Team 1 - Engine 1)\n"},
        {0xC5, " Car #15, driven by Driver 5 (Team 2 - Engine 2)\n"},
        {0x00, " Car #10, driven by Driver 0 (Team 0 - Engine 0)\n"},
        // Slots filled to their width: the whole slot, nothing of the next.
        {0x16, " Car #32, driven by Twenty-two characters!!! (Thirteen char - Engine thirte)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.car_id});
        ImageBuilder b = hotlap(Release::v100);
        for (int id = 0; id <= 21; ++id) {
            b.car_number(id, static_cast<std::uint8_t>(10 + id)).driver_name(id, "Driver " + std::to_string(id));
        }
        for (int team = 0; team <= 9; ++team) {
            b.team_name(team, "Team " + std::to_string(team)).engine_name(team, "Engine " + std::to_string(team));
        }
        // Driver 22's slot is followed by team 0's, team 10's by engine 0's.
        b.car_number(22, 32).driver_name(22, "Twenty-two characters!!!").team_name(10, "Thirteen char")
            .engine_name(10, "Engine thirte");
        b.car(1, 6).car_id(c.car_id);
        EXPECT_EQ(head_of_report(b, kKindHotlap),
                  report(hotlap_head("1.00") + c.line + kHotlapPower +
                         "  Lap time: 1:45.337 (split1 0:31.204, split2 1:10.118)\n"));
    }
}

// ---- saved game ------------------------------------------------------------

// A race with car id 3 (team 1) at record 2 of CarBlock 0; CarBlock 1 holds
// another car, which a saved game does not use.
ImageBuilder race(Release release) {
    ImageBuilder b(release, release == Release::v100 ? kSavedGame100Length : kSavedGame113Length);
    b.hotlap_flag(0).frame_rate_divisor(8).session_started(1).session_mode(0x80).race_distance_percent(100)
        .race_laps_total(53).race_laps_done(20);
    b.car_number(3, 14).driver_name(3, "Dan Dunmore").team_name(1, "Azure GP").engine_name(1, "Brava V10");
    b.car_number(10, 44).driver_name(10, "Jon Jessop").team_name(4, "Northwind").engine_name(4, "Eclipse");
    b.player_car(0, 2);
    b.car(0, 2).car_id(0x03).power_raw(20480).weight_lb(1300).fuel_x64(100).lap_counter(5)
        .race_position_x2(7).fastest_lap_times(27082, 58106, 88134).lap_times_a(1, 2, 3);
    b.player_car(1, 9);
    b.car(1, 9).car_id(0x0A).power_raw(1).weight_lb(1).fuel_x64(1);
    b.race_time(3, 1234567).qualifying_time(3, 83456).grid_order(0, 0x03).fastest_lap_order(21, 0x03);
    return b;
}

std::string race_head(const char* release) {
    return std::string(" GP3 ") + release + "  Saved game for Melbourne\n" + kLevelLine +
           "  Race type: Quickrace   Session: Race (100%, 53 laps)\n" + kRealistic;
}

const std::string kRaceCar = " Car #14, driven by Dan Dunmore (Azure GP - Brava V10)\n"
                             "  Power: 1000 BHP, weight 590 kg, fuel laps: 1.6\n";
const std::string kRaceLine = "  Race time after 20 lap(s): 0h20m34.567s pos 4, 4 lap(s) completed\n";
const std::string kQualifyLine = "  Qualify lap time: 1:23.456 pos 1 on grid\n";
const std::string kFastestLine = "  Fastest lap time: 1:28.134 pos 22 (split1 0:27.082, split2 0:58.106)\n";

TEST(PlayerCarSavedGame, RaceOfEachRelease) {
    for (const Release release : {Release::v100, Release::v113}) {
        const char* name = release == Release::v100 ? "1.00" : "1.13";
        SCOPED_TRACE(name);
        EXPECT_EQ(head_of_report(race(release), kKindChampionship),
                  report(race_head(name) + kRaceCar + kRaceLine + kQualifyLine + kFastestLine));
    }
}

TEST(PlayerCarSavedGame, RaceLines) {
    struct Case {
        const char* what;
        void (*set)(ImageBuilder&);
        std::string times;  // the race, qualifying and fastest-lap lines
    };
    const Case cases[] = {
        {"lap counter 0", [](ImageBuilder& b) { b.car(0, 2).lap_counter(0); },
         "  Race time after 20 lap(s): 0h20m34.567s pos 4, 0 lap(s) completed\n" + kQualifyLine + kFastestLine},
        {"lap counter 1", [](ImageBuilder& b) { b.car(0, 2).lap_counter(1); },
         "  Race time after 20 lap(s): 0h20m34.567s pos 4, 0 lap(s) completed\n" + kQualifyLine + kFastestLine},
        {"race position byte 0", [](ImageBuilder& b) { b.car(0, 2).race_position_x2(0); },
         "  Race time after 20 lap(s): 0h20m34.567s pos 1, 4 lap(s) completed\n" + kQualifyLine + kFastestLine},
        {"race position byte 1", [](ImageBuilder& b) { b.car(0, 2).race_position_x2(1); },
         "  Race time after 20 lap(s): 0h20m34.567s pos 1, 4 lap(s) completed\n" + kQualifyLine + kFastestLine},
        {"race position byte 255", [](ImageBuilder& b) { b.car(0, 2).race_position_x2(255); },
         "  Race time after 20 lap(s): 0h20m34.567s pos 128, 4 lap(s) completed\n" + kQualifyLine +
             kFastestLine},
        {"no laps done, no race time", [](ImageBuilder& b) { b.race_laps_done(0).race_time(3, 0xFFFFFFFF); },
         "  Race time after 0 lap(s): ------------ pos 4, 4 lap(s) completed\n" + kQualifyLine + kFastestLine},
        {"largest race time", [](ImageBuilder& b) { b.race_time(3, 0x0FFFFFFF); },
         "  Race time after 20 lap(s): 74h33m55.455s pos 4, 4 lap(s) completed\n" + kQualifyLine +
             kFastestLine},
        {"qualifying time 0", [](ImageBuilder& b) { b.qualifying_time(3, 0); },
         kRaceLine + "  Qualify lap time: n/a      pos 1 on grid\n" + kFastestLine},
        {"qualifying time of ten minutes", [](ImageBuilder& b) { b.qualifying_time(3, 600000); },
         kRaceLine + "  Qualify lap time: 10:00.000 pos 1 on grid\n" + kFastestLine},
        {"invalid qualifying time", [](ImageBuilder& b) { b.qualifying_time(3, 0x10000000); },
         kRaceLine + "  Qualify lap time: -:--.--- pos 1 on grid\n" + kFastestLine},
        {"absent from both orders",
         [](ImageBuilder& b) { b.grid_order(0, 0x04).fastest_lap_order(21, 0x04); },
         kRaceLine + "  Qualify lap time: 1:23.456 pos 0 on grid\n" +
             "  Fastest lap time: 1:28.134 pos 0 (split1 0:27.082, split2 0:58.106)\n"},
        {"last on the grid, first in fastest laps",
         [](ImageBuilder& b) { b.grid_order(0, 0).grid_order(21, 0x03).fastest_lap_order(0, 0x03); },
         kRaceLine + "  Qualify lap time: 1:23.456 pos 22 on grid\n" +
             "  Fastest lap time: 1:28.134 pos 1 (split1 0:27.082, split2 0:58.106)\n"},
        // The orders hold whole car_id bytes: a marked car is not found under its bare id.
        {"marked car id, orders hold the bare id", [](ImageBuilder& b) { b.car(0, 2).car_id(0x83); },
         kRaceLine + "  Qualify lap time: 1:23.456 pos 0 on grid\n" +
             "  Fastest lap time: 1:28.134 pos 0 (split1 0:27.082, split2 0:58.106)\n"},
        {"marked car id, orders hold the marked byte",
         [](ImageBuilder& b) {
             b.car(0, 2).car_id(0x83);
             b.grid_order(0, 0x83).fastest_lap_order(21, 0x83);
         },
         kRaceLine + kQualifyLine + kFastestLine},
        {"fastest lap split1 0", [](ImageBuilder& b) { b.car(0, 2).fastest_lap_times(0, 58106, 88134); },
         kRaceLine + kQualifyLine + "  Fastest lap time: 1:28.134 pos 22\n"},
        {"no fastest lap", [](ImageBuilder& b) { b.car(0, 2).fastest_lap_times(0, 0, 0xFFFFFFFF); },
         kRaceLine + kQualifyLine + "  Fastest lap time: -:--.--- pos 22\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageBuilder b = race(Release::v100);
        c.set(b);
        EXPECT_EQ(head_of_report(b, kKindChampionship), report(race_head("1.00") + kRaceCar + c.times));
    }
}

TEST(PlayerCarSavedGame, OtherSessionsShowOnlyTheFastestLap) {
    struct Case {
        std::uint8_t mode;
        std::string session;
    };
    const Case cases[] = {{0x44, "Qualify (0 mins; 0 left)"}, {0x00, "Unlimited practise"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.session);
        ImageBuilder b = race(Release::v113);
        b.session_mode(c.mode);
        EXPECT_EQ(head_of_report(b, kKindQuickRace),
                  report(" GP3 1.13  Saved game for Melbourne\n" + kLevelLine +
                         "  Race type: Quickrace   Session: " + c.session + "\n" + kRealistic + kRaceCar +
                         kFastestLine));
    }
}

TEST(PlayerCarSavedGame, FallbackSearchTakesTheFirstMarkedRecord) {
    ImageBuilder b = race(Release::v100);
    b.player_car_ref(0, 0);
    b.car(0, 2).car_id(0x03);
    b.car(0, 3).car_id(0x4A).power_raw(512).weight_lb(1000).fuel_x64(64).lap_counter(2).race_position_x2(2)
        .fastest_lap_times(0, 0, 95000);
    b.car(0, 7).car_id(0x83);
    b.race_time(10, 3723004).qualifying_time(10, 0).grid_order(5, 0x4A).fastest_lap_order(3, 0x0A);
    EXPECT_EQ(head_of_report(b, kKindChampionship),
              report(race_head("1.00") +
                     " Car #44, was driven by Jon Jessop (Northwind - Eclipse)\n"
                     "  Power: 25 BHP, weight 454 kg, fuel laps: 1.0\n"
                     "  Race time after 20 lap(s): 1h02m03.004s pos 2, 1 lap(s) completed\n"
                     "  Qualify lap time: n/a      pos 6 on grid\n"
                     "  Fastest lap time: 1:35.000 pos 0\n"));
}

}  // namespace
}  // namespace pitwise::testing
