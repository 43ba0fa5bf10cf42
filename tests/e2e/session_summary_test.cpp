// The opening of the report: release, kind and track; level and frame rate;
// race type, session and progress; weather; and the two early ends. Also the
// rejection of images too short for what the report reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.hpp"

namespace pitwise::testing {
namespace {

constexpr std::size_t kHotlap100Length = kHotlap100LogSamples;  // an empty 1.00 log ends here
constexpr std::size_t kHotlap113Length = kHotlap113LogSamples;  // an empty 1.13 log ends here

ImageBuilder saved_game(Release release) {
    ImageBuilder b(release, release == Release::v100 ? kSavedGame100Length : kSavedGame113Length);
    b.hotlap_flag(0).frame_rate_divisor(8);
    return b;
}

// A hotlap with an empty controller log: it ends where the samples would start.
ImageBuilder hotlap(Release release) {
    ImageBuilder b(release, release == Release::v100 ? kHotlap100Length : kHotlap113Length);
    b.hotlap_flag(1).frame_rate_divisor(8).log_header(0, 0);
    return b;
}

std::string output_for(const Bytes& file, const std::vector<std::string>& options = {}) {
    const ToolRun run = run_on_file(file, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    return run.out;
}

std::string whole(const std::string& report) { return kBanner + file_header("f.gp3") + report; }

// The report up to the first driver-aid line ("  F1 ..."), which follows the car summary.
std::string before_aids(const std::string& out) {
    const std::size_t at = out.find("\n  F1 ");
    EXPECT_NE(at, std::string::npos) << out;
    return at == std::string::npos ? out : out.substr(0, at + 1);
}

const std::string kNotStarted = "  Session has not been started yet\n";
const std::string kNoCar = "  Player's car not found\n";
const std::string kLevelLine = "  Level: Rookie -      Frame rate: 32.0 FPS\n";
const std::string kPracticeLine = "  Race type: Quickrace   Session: Unlimited practise\n";
const std::string kRealistic = "  Weather type: Realistic\n";

TEST(SessionSummary, SavedGameAndHotlapOfEachRelease) {
    struct Case {
        const char* what;
        ImageBuilder image;
        std::uint8_t kind;
        bool packed;
        std::string first_line;
    };
    const Case cases[] = {
        {"1.00 saved game", saved_game(Release::v100), kKindChampionship, true,
         " GP3 1.00  Saved game for Melbourne\n"},
        {"1.13 saved game", saved_game(Release::v113), kKindQuickRace, true,
         " GP3 1.13  Saved game for Melbourne\n"},
        {"1.00 hotlap", hotlap(Release::v100), kKindHotlap, true, " GP3 1.00  Hotlap for Melbourne\n"},
        {"1.13 hotlap", hotlap(Release::v113), kKindHotlap, true, " GP3 1.13  Hotlap for Melbourne\n"},
        {"stored body", hotlap(Release::v113), kKindHotlap, false, " GP3 1.13  Hotlap for Melbourne\n"},
        // The image's flag, not the file kind, makes a hotlap.
        {"hotlap image in a championship file", hotlap(Release::v100), kKindChampionship, true,
         " GP3 1.00  Hotlap for Melbourne\n"},
        {"saved-game image in a hotlap file", saved_game(Release::v100), kKindHotlap, true,
         " GP3 1.00  Saved game for Melbourne\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(output_for(make_file(c.kind, c.image.bytes(), c.packed)),
                  whole(c.first_line + kLevelLine + kPracticeLine + kRealistic + kNotStarted));
    }
}

TEST(SessionSummary, ForcedReleaseIsPrinted) {
    struct Case {
        std::string option;
        Release layout;
        std::string first_line;
    };
    const Case cases[] = {
        {"-z100", Release::v113, " GP3 1.00  Saved game for Melbourne\n"},
        {"-z113", Release::v100, " GP3 1.13  Saved game for Melbourne\n"},
        {"-z110", Release::v100, " GP3 1.10  Saved game for Melbourne\n"},
        {"-z105", Release::v113, " GP3 1.05  Saved game for Melbourne\n"},
        {"-z0", Release::v100, " GP3 1.00  Saved game for Melbourne\n"},
        {"-z0", Release::v113, " GP3 1.13  Saved game for Melbourne\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        EXPECT_EQ(output_for(make_file(kKindQuickRace, saved_game(c.layout).bytes()), {c.option}),
                  whole(c.first_line + kLevelLine + kPracticeLine + kRealistic + kNotStarted));
    }
}

// One field changed from the zeroed saved game; only the named line differs.
struct LineCase {
    const char* what;
    void (*set)(ImageBuilder&);
    int line;  // 0 release, 1 level, 2 race type and session, 3 weather
    std::string text;
};

const LineCase kLineCases[] = {
    {"last track", [](ImageBuilder& b) { b.track_index(15); }, 0, " GP3 1.00  Saved game for Suzuka\n"},
    {"track 14 written with the byte 0xFC", [](ImageBuilder& b) { b.track_index(14); }, 0,
     " GP3 1.00  Saved game for N\xFCrburgring\n"},
    {"track past the table", [](ImageBuilder& b) { b.track_index(16); }, 0,
     " GP3 1.00  Saved game for ???\n"},
    {"negative track", [](ImageBuilder& b) { b.track_index(-1); }, 0, " GP3 1.00  Saved game for ???\n"},
    {"last level", [](ImageBuilder& b) { b.level(4); }, 1, "  Level: Ace -      Frame rate: 32.0 FPS\n"},
    {"level past the table", [](ImageBuilder& b) { b.level(5); }, 1,
     "  Level: Unknown -      Frame rate: 32.0 FPS\n"},
    {"variant 1", [](ImageBuilder& b) { b.level_variant(1); }, 1,
     "  Level: Rookie /      Frame rate: 32.0 FPS\n"},
    {"variant 6 uses its low two bits", [](ImageBuilder& b) { b.level(2).level_variant(6); }, 1,
     "  Level: Semi-Pro ~      Frame rate: 32.0 FPS\n"},
    {"variant 0xFFFF", [](ImageBuilder& b) { b.level_variant(0xFFFF); }, 1,
     "  Level: Rookie ?      Frame rate: 32.0 FPS\n"},
    {"frame rate divisor 256", [](ImageBuilder& b) { b.frame_rate_divisor(256); }, 1,
     "  Level: Rookie -      Frame rate: 1.0 FPS\n"},
    {"frame rate divisor 3", [](ImageBuilder& b) { b.frame_rate_divisor(3); }, 1,
     "  Level: Rookie -      Frame rate: 85.3 FPS\n"},
    {"frame rate divisor 0", [](ImageBuilder& b) { b.frame_rate_divisor(0); }, 1,
     "  Level: Rookie -      Frame rate: inf FPS\n"},
    {"frame rate divisor with the top bit set", [](ImageBuilder& b) { b.frame_rate_divisor(0x80000000u); },
     1, "  Level: Rookie -      Frame rate: 0.0 FPS\n"},
    {"last race type", [](ImageBuilder& b) { b.race_type(4); }, 2,
     "  Race type: Network Race   Session: Unlimited practise\n"},
    {"race type past the table", [](ImageBuilder& b) { b.race_type(5); }, 2,
     "  Race type: ???   Session: Unlimited practise\n"},
    {"negative race type", [](ImageBuilder& b) { b.race_type(-1); }, 2,
     "  Race type: ???   Session: Unlimited practise\n"},
    {"custom weather", [](ImageBuilder& b) { b.weather_custom(1).rain_probability(30); }, 3,
     "  Weather type: Custom   Probability of rain: 30%\n"},
    {"custom weather, any nonzero byte, no rain", [](ImageBuilder& b) { b.weather_custom(0x80); }, 3,
     "  Weather type: Custom   Probability of rain: 0%\n"},
    {"realistic weather hides the probability", [](ImageBuilder& b) { b.rain_probability(30); }, 3,
     "  Weather type: Realistic\n"},
};

TEST(SessionSummary, NameTablesFrameRateAndWeather) {
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.what);
        ImageBuilder b = saved_game(Release::v100);
        c.set(b);
        std::vector<std::string> lines = {" GP3 1.00  Saved game for Melbourne\n", kLevelLine, kPracticeLine,
                                          kRealistic};
        lines[static_cast<std::size_t>(c.line)] = c.text;
        EXPECT_EQ(output_for(make_file(kKindQuickRace, b.bytes())),
                  whole(lines[0] + lines[1] + lines[2] + lines[3] + kNotStarted));
    }
}

// Progress values are set for every mode, so a mode that shows none proves it.
ImageBuilder session_with_progress(std::uint8_t mode, std::uint16_t time_left = 0xFF) {
    ImageBuilder b = saved_game(Release::v100);
    b.session_mode(mode).session_minutes(60).session_time_left(time_left).race_distance_percent(50)
        .race_laps_total(53).race_laps_done(12);
    return b;
}

TEST(SessionSummary, ProgressTextOfEverySessionMode) {
    struct Case {
        std::uint8_t mode;
        std::uint16_t time_left;
        std::string session;
    };
    const Case cases[] = {
        {0x00, 0xFF, "Unlimited practise"},
        {0x01, 0xFF, "Fri practise 1 (60 mins; ff left)"},
        {0x02, 0xFF, "Pre-race warmup (60 mins; ff left)"},
        {0x03, 0xFF, "Sat practise (60 mins; ff left)"},
        {0x40, 0xFF, "Fri practise 2 (60 mins; ff left)"},
        {0x44, 0xFF, "Qualify (60 mins; ff left)"},
        {0x44, 0xABCD, "Qualify (60 mins; abcd left)"},
        {0x44, 0, "Qualify (60 mins; 0 left)"},
        {0x04, 0xFF, "Unknown (60 mins; ff left)"},
        {0xFF, 0xFF, "Unknown (60 mins; ff left)"},
        // Not started: the laps done are not shown.
        {0x80, 0xFF, "Race (50%, 53 laps)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.session);
        const ImageBuilder b = session_with_progress(c.mode, c.time_left);
        EXPECT_EQ(output_for(make_file(kKindQuickRace, b.bytes())),
                  whole(" GP3 1.00  Saved game for Melbourne\n" + kLevelLine +
                        "  Race type: Quickrace   Session: " + c.session + "\n" + kRealistic + kNotStarted));
    }
}

TEST(SessionSummary, NotStartedEndsTheReportEvenWithAPlayerCar) {
    ImageBuilder b = hotlap(Release::v100);
    b.session_mode(0x44).session_minutes(30).session_time_left(0x100).weather_custom(1).rain_probability(75);
    b.player_car(0, 6).player_car(1, 6);
    b.car(0, 6).car_id(0x47);
    b.car(1, 6).car_id(0x47);
    EXPECT_EQ(output_for(make_file(kKindHotlap, b.bytes())),
              whole(" GP3 1.00  Hotlap for Melbourne\n" + kLevelLine +
                    "  Race type: Quickrace   Session: Qualify (30 mins; 100 left)\n"
                    "  Weather type: Custom   Probability of rain: 75%\n" +
                    kNotStarted));
}

TEST(SessionSummary, RaceWithoutAnIdentifiedCarShowsLapsDone) {
    ImageBuilder b = session_with_progress(0x80);
    b.session_started(1);
    EXPECT_EQ(output_for(make_file(kKindChampionship, b.bytes())),
              whole(" GP3 1.00  Saved game for Melbourne\n" + kLevelLine +
                    "  Race type: Quickrace   Session: Race (50%, 12/53 laps)\n" + kRealistic + kNoCar));
}

TEST(SessionSummary, PlayersCarNotFound) {
    struct Case {
        const char* what;
        ImageBuilder image;
        std::uint8_t kind;
        std::string first_line;
    };
    std::vector<Case> cases;
    {
        ImageBuilder b = saved_game(Release::v113);
        b.session_started(1);
        // Only CarBlock 1 holds a car, which a saved game does not use.
        b.player_car(1, 4);
        b.car(1, 4).car_id(0x45);
        cases.push_back({"saved game: no reference and no marked record", b, kKindQuickRace,
                         " GP3 1.13  Saved game for Melbourne\n"});
    }
    {
        ImageBuilder b = hotlap(Release::v100);
        b.session_started(1);
        // CarBlock 0's reference stops the search, so CarBlock 1's marked record is not taken.
        b.player_car(0, 2);
        b.car(0, 2).car_id(0x43);
        b.car(1, 2).car_id(0x43);
        cases.push_back({"hotlap: CarBlock 0 referenced, CarBlock 1 not", b, kKindHotlap,
                         " GP3 1.00  Hotlap for Melbourne\n"});
    }
    {
        ImageBuilder b = hotlap(Release::v113);
        b.session_started(1);
        b.car(1, 0).car_id(0x3F);  // every car-id bit but no mark
        cases.push_back({"hotlap: neither block referenced nor marked", b, kKindHotlap,
                         " GP3 1.13  Hotlap for Melbourne\n"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(output_for(make_file(c.kind, c.image.bytes())),
                  whole(c.first_line + kLevelLine + kPracticeLine + kRealistic + kNoCar));
    }
}

// A race with the player's car identified shows only the laps total, whether
// the car came from its reference or from the search.
TEST(SessionSummary, RaceWithAnIdentifiedCarShowsLapsTotalOnly) {
    for (const bool by_search : {false, true}) {
        SCOPED_TRACE(by_search ? "found by the search" : "referenced");
        ImageBuilder b = session_with_progress(0x80);
        b.session_started(1).car_number(1, 8).driver_name(1, "Ann Ashdown").team_name(0, "Redline")
            .engine_name(0, "V10 Alto");
        if (by_search) {
            b.car(0, 0).car_id(0x81);
        } else {
            b.player_car(0, 0);
            b.car(0, 0).car_id(0x01);
        }
        EXPECT_EQ(before_aids(output_for(make_file(kKindChampionship, b.bytes()))),
                  whole(" GP3 1.00  Saved game for Melbourne\n" + kLevelLine +
                        "  Race type: Quickrace   Session: Race (50%, 53 laps)\n" + kRealistic +
                        " Car #8, " + (by_search ? "was " : "") +
                        "driven by Ann Ashdown (Redline - V10 Alto)\n"
                        "  Power: 0 BHP, weight 0 kg, fuel laps: 0.0\n"
                        "  Race time after 12 lap(s): 0h00m00.000s pos 1, 0 lap(s) completed\n"
                        "  Qualify lap time: n/a      pos 0 on grid\n"
                        "  Fastest lap time: 0:00.000 pos 0\n"));
    }
}

std::string truncated(int length, int needed) {
    return "*** truncated hotlap or saved game: " + std::to_string(length) + " bytes of game data, at least " +
           std::to_string(needed) + " needed\n";
}

ImageBuilder short_image(std::size_t length, bool is_hotlap) {
    ImageBuilder b(Release::v100, length);
    b.hotlap_flag(is_hotlap ? 1 : 0).frame_rate_divisor(8);
    return b;
}

TEST(ShortImage, EachThresholdOneByteUnderAndExactlyAt) {
    const std::string summary_rest = kLevelLine + kPracticeLine + kRealistic + kNotStarted;
    const std::string saved100 = " GP3 1.00  Saved game for Melbourne\n" + summary_rest;
    const std::string saved113 = " GP3 1.13  Saved game for Melbourne\n" + summary_rest;
    const std::string hotlap100 = " GP3 1.00  Hotlap for Melbourne\n" + summary_rest;
    const std::string hotlap113 = " GP3 1.13  Hotlap for Melbourne\n" + summary_rest;
    struct Case {
        std::size_t length;
        bool is_hotlap;
        std::string option;  // empty: none
        std::string report;
    };
    const Case cases[] = {
        // Before the flag is read.
        {82360, false, "", truncated(82360, 82361)},
        {82360, false, "-z100", truncated(82360, 82361)},
        // The flag fits; a saved game of this length is 1.13 and needs both car arrays.
        {82361, false, "", truncated(82361, 260060)},
        // A hotlap whose release is detected needs the 1.00 log head.
        {82361, true, "", truncated(82361, 276492)},
        {276491, true, "", truncated(276491, 276492)},
        {276491, true, "-z0", truncated(276491, 276492)},
        {276492, true, "", hotlap100},
        // A forced release needs only the car arrays of its table.
        {259883, true, "-z100", truncated(259883, 259884)},
        {259884, true, "-z100", hotlap100},
        {260059, true, "-z113", truncated(260059, 260060)},
        {260060, true, "-z113", hotlap113},
        {259884, true, "-z110", truncated(259884, 260060)},
        {260059, false, "", truncated(260059, 260060)},
        {260060, false, "", saved113},
        {259883, false, "-z100", truncated(259883, 259884)},
        {259884, false, "-z100", saved100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.length << (c.is_hotlap ? " hotlap " : " saved game ") << c.option);
        const std::vector<std::string> options =
            c.option.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.option};
        const Bytes file = make_file(c.is_hotlap ? kKindHotlap : kKindQuickRace,
                                     short_image(c.length, c.is_hotlap).bytes());
        EXPECT_EQ(output_for(file, options), whole(c.report));
    }
}

TEST(ShortImage, ChecksumWarningStandsBeforeTheRejection) {
    const Bytes file = make_file(kKindHotlap, short_image(276491, true).bytes(), false, Trailer::wrong);
    EXPECT_EQ(output_for(file), whole("Warning: checksum error\n" + truncated(276491, 276492)));
}

TEST(ShortImage, RejectionDoesNotStopTheNextFile) {
    const Bytes short_file = make_file(kKindQuickRace, short_image(100, false).bytes());
    const Bytes good_file = make_file(kKindQuickRace, saved_game(Release::v100).bytes());
    const ToolRun run = run_on_files({{"a.gp3", short_file}, {"b.gp3", good_file}}, {"a.gp3", "b.gp3"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kBanner + file_header("a.gp3") + truncated(100, 82361) + file_header("b.gp3") +
                           " GP3 1.00  Saved game for Melbourne\n" + kLevelLine + kPracticeLine + kRealistic +
                           kNotStarted);
}

}  // namespace
}  // namespace pitwise::testing
