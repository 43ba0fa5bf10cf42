// The driver-aid and controller block of the report, and the stop of the run
// when a file's controller samples run past its image. Every test compares
// the tool's whole standard output.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "e2e/e2e_support.hpp"

namespace pitwise::testing {
namespace {

// A sample's aid bits with every logged aid's bit set (0x80 0x40 0x20 0x10
// 0x08 0x01); bits 0x02 and 0x04 belong to no aid.
constexpr std::uint8_t kAllLoggedBits = 0xF9;
constexpr std::uint16_t kEveryAid = 0x033F;
constexpr std::size_t kSavedGameSamples = 560;

// Where the two header words of a 1.00 hotlap's controller log lie; the
// builder writes the header only at the position of its own release.
constexpr std::size_t kLogHead100At = 276484;

void name_player(ImageBuilder& b) {
    b.frame_rate_divisor(8).session_started(1).car_number(1, 5).driver_name(1, "Ann Ashdown")
        .team_name(0, "Redline").engine_name(0, "V10 Alto");
}

// A started saved game, Melbourne, unlimited practice; the player's car is
// record 0 of CarBlock 0 (car id 1 with a player mark); all samples quiet.
ImageBuilder saved_game(Release release = Release::v113) {
    ImageBuilder b(release, release == Release::v100 ? kSavedGame100Length : kSavedGame113Length);
    name_player(b);
    b.player_car(0, 0).car(0, 0).car_id(0x81);
    for (std::size_t s = 0; s < kSavedGameSamples; ++s) b.sample_aid_bits(s, kAllLoggedBits);
    return b;
}

// A started hotlap whose image ends right after `samples` quiet samples.
// The player's car is record 0 of both blocks.
ImageBuilder hotlap(Release release, std::uint32_t samples) {
    const std::size_t first = release == Release::v100 ? kHotlap100LogSamples : kHotlap113LogSamples;
    ImageBuilder b(release, first + 7 * samples);
    name_player(b);
    b.hotlap_flag(1).player_car(0, 0).player_car(1, 0);
    b.car(0, 0).car_id(0x81);
    b.car(1, 0).car_id(0x81);
    b.log_header(0x4000, 0x4000 + 7 * samples);
    for (std::uint32_t s = 0; s < samples; ++s) b.sample_aid_bits(s, kAllLoggedBits);
    return b;
}

std::string session_lines(const std::string& release_line) {
    return release_line +
           "  Level: Rookie -      Frame rate: 32.0 FPS\n"
           "  Race type: Quickrace   Session: Unlimited practise\n"
           "  Weather type: Realistic\n"
           " Car #5, driven by Ann Ashdown (Redline - V10 Alto)\n"
           "  Power: 0 BHP, weight 0 kg, fuel laps: 0.0\n";
}

// Everything of the report before the driver-aid block.
std::string saved_game_head(const std::string& release = "1.13") {
    return session_lines(" GP3 " + release + "  Saved game for Melbourne\n") +
           "  Fastest lap time: 0:00.000 pos 0\n";
}
std::string hotlap_head(const std::string& release) {
    return session_lines(" GP3 " + release + "  Hotlap for Melbourne\n") + "  Lap time: 0:00.000\n";
}

const std::string kZeroSetup =
    "  Setup:\n"
    "  0,0  R50.000:50.000F  0,0,0,0,0,0  Low\n"
    "  ARB: F 00000 R 0000     Tyre type: Soft Drys\n"
    "  00/0/0/00/00/0000/0.0  00/0/0/00/00/0000/0.0\n"
    "  00/0/0/00/00/0000/0.0  00/0/0/00/00/0000/0.0\n";

// The eight aid lines and the closing line.
using Block = std::array<std::string, 9>;

// No aid enabled or available, no marker, every control digital and switched,
// every closing number 0.
const Block kQuietBlock = {
    "  F1 Auto Brake    : ---     Clutch   dev/mode: digital / switched\n",
    "  F2 Auto Gear     : ---              \n",
    "  F3 Spin Recovery : ---     Brake    dev/mode: digital / switched\n",
    "  F4 Indestructible: ---              \n",
    "  F5 Best Line     : ---     Throttle dev/mode: digital / switched\n",
    "  F6 Best Gear     : ---              \n",
    "  F7 Throttle Help : ---     Steering dev/mode: digital / switched\n",
    "  F8 Steering Help : ---              \n",
    "     SH percentage :   0%             max lock: 0       rwcs: 0%\n",
};

// The line with its state column (the four characters after "Fn name: ") replaced.
std::string with_state(const std::string& line, const std::string& state) {
    constexpr std::size_t kStateAt = 21, kStateWidth = 4;
    std::string padded = state;
    padded.resize(kStateWidth, ' ');
    return line.substr(0, kStateAt) + padded + line.substr(kStateAt + kStateWidth);
}

std::string joined(const Block& block) {
    std::string text;
    for (const std::string& line : block) text += line;
    return text;
}

std::string whole_report(const std::string& head, const Block& block) {
    return kBanner + file_header("f.gp3") + head + joined(block) + kZeroSetup;
}

std::string broken_off(const std::string& head) { return kBanner + file_header("f.gp3") + head + kInternalError1; }

ToolRun run_saved_game(const ImageBuilder& b, const std::vector<std::string>& options = {}) {
    return run_on_file(make_file(kKindUnlimitedPractice, b.bytes()), options);
}
ToolRun run_hotlap(const ImageBuilder& b, const std::vector<std::string>& options = {}) {
    return run_on_file(make_file(kKindHotlap, b.bytes()), options);
}

void expect_report(const ToolRun& run, const std::string& expected, int status = 0) {
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, status);
}

// ---- the log marker --------------------------------------------------------

TEST(ControllerReport, HotlapWithoutSamplesMarksNoAid) {
    ImageBuilder b = hotlap(Release::v100, 0);
    b.aids_enabled(1, kEveryAid).aids_available(kEveryAid);
    b.car(1, 0).controller_modes(0xFF).lsz_percent(0, 11).lsz_percent(1, 22).lsz_percent(2, 33)
        .lsz_percent(3, 44).sh_percentage(50).max_lock_raw(128).rwcs_percent(7);
    const Block expected = {
        "  F1 Auto Brake    : on      Clutch   dev/mode: analog  / analog  \n",
        "  F2 Auto Gear     : on                    lsz: 11%\n",
        "  F3 Spin Recovery : on      Brake    dev/mode: analog  / analog  \n",
        "  F4 Indestructible: on                    lsz: 22%\n",
        "  F5 Best Line     : on      Throttle dev/mode: analog  / analog  \n",
        "  F6 Best Gear     : on                    lsz: 33%\n",
        "  F7 Throttle Help : on      Steering dev/mode: analog  / analog  \n",
        "  F8 Steering Help : on                    lsz: 44%\n",
        "     SH percentage :  50%             max lock: 45      rwcs: 7%\n",
    };
    expect_report(run_hotlap(b), whole_report(hotlap_head("1.00"), expected));
}

TEST(ControllerReport, SamplesWithEveryLoggedBitSetMarkNoAid) {
    expect_report(run_saved_game(saved_game()), whole_report(saved_game_head(), kQuietBlock));
}

// One sample with one aid's bit clear among quiet samples marks that aid only.
struct MarkerCase {
    const char* name;
    std::size_t sample;
    std::uint8_t cleared_bit;
    std::size_t line;
    const char* marked_line;
};

const MarkerCase kMarkerCases[] = {
    {"auto brake", 0, 0x80, 0, "  F1 Auto Brake    : --- *   Clutch   dev/mode: digital / switched\n"},
    {"auto gear, last sample", 559, 0x40, 1, "  F2 Auto Gear     : --- *            \n"},
    {"spin recovery", 17, 0x20, 2, "  F3 Spin Recovery : --- *   Brake    dev/mode: digital / switched\n"},
    {"indestructible", 300, 0x10, 3, "  F4 Indestructible: --- *            \n"},
    {"throttle help", 1, 0x01, 6, "  F7 Throttle Help : --- *   Steering dev/mode: digital / switched\n"},
    {"steering help, last sample", 559, 0x08, 7, "  F8 Steering Help : --- *            \n"},
};

TEST(ControllerReport, SampleWithAnAidsBitClearMarksThatAid) {
    for (const MarkerCase& c : kMarkerCases) {
        SCOPED_TRACE(c.name);
        ImageBuilder b = saved_game();
        b.sample_aid_bits(c.sample, static_cast<std::uint8_t>(kAllLoggedBits & ~c.cleared_bit));
        Block expected = kQuietBlock;
        expected[c.line] = c.marked_line;
        expect_report(run_saved_game(b), whole_report(saved_game_head(), expected));
    }
}

TEST(ControllerReport, BestLineAndBestGearAreNeverMarked) {
    // Every logged bit clear in every sample; only the two unlogged bits set.
    ImageBuilder b = saved_game();
    for (std::size_t s = 0; s < kSavedGameSamples; ++s) b.sample_aid_bits(s, 0x06);
    const Block expected = {
        "  F1 Auto Brake    : --- *   Clutch   dev/mode: digital / switched\n",
        "  F2 Auto Gear     : --- *            \n",
        "  F3 Spin Recovery : --- *   Brake    dev/mode: digital / switched\n",
        "  F4 Indestructible: --- *            \n",
        "  F5 Best Line     : ---     Throttle dev/mode: digital / switched\n",
        "  F6 Best Gear     : ---              \n",
        "  F7 Throttle Help : --- *   Steering dev/mode: digital / switched\n",
        "  F8 Steering Help : --- *            \n",
        kQuietBlock[8],
    };
    expect_report(run_saved_game(b), whole_report(saved_game_head(), expected));
}

// A hotlap's samples follow its header words; the bytes after the last whole
// sample (a length not divisible by 7) and after the log are not samples.
TEST(ControllerReport, HotlapMarkerComesFromItsCountedSamples) {
    struct Case {
        Release release;
        const char* version;
    };
    for (const Case c : {Case{Release::v100, "1.00"}, Case{Release::v113, "1.13"}}) {
        SCOPED_TRACE(c.version);
        ImageBuilder b = hotlap(c.release, 3);
        b.sample_aid_bits(2, kAllLoggedBits & ~0x08);  // a third sample, steering help's bit clear
        // The header now gives 20 bytes: two samples and six bytes left over,
        // the image ending with them. Those six bytes are the start of the
        // third sample, aid bits included, but they are not a sample.
        b.log_header(0x4000, 0x4000 + 20);
        b.resize((c.release == Release::v100 ? kHotlap100LogSamples : kHotlap113LogSamples) + 20);
        b.sample_aid_bits(1, kAllLoggedBits & ~0x40);  // auto gear off in sample 1
        Block expected = kQuietBlock;
        expected[1] = "  F2 Auto Gear     : --- *            \n";
        expect_report(run_hotlap(b), whole_report(hotlap_head(c.version), expected));
    }
}

// ---- states ---------------------------------------------------------------

TEST(ControllerReport, StateTextFromEnabledAndAvailableWords) {
    ImageBuilder b = saved_game();
    // Enabled: auto brake, auto gear, best gear. Available: auto brake, spin recovery, best line.
    b.aids_enabled(0, 0x0203).aids_available(0x0105);
    Block expected = kQuietBlock;
    expected[0] = "  F1 Auto Brake    : on      Clutch   dev/mode: digital / switched\n";
    expected[1] = "  F2 Auto Gear     : on?              \n";
    expected[2] = "  F3 Spin Recovery : off     Brake    dev/mode: digital / switched\n";
    expected[4] = "  F5 Best Line     : off     Throttle dev/mode: digital / switched\n";
    expected[5] = "  F6 Best Gear     : on?              \n";
    expect_report(run_saved_game(b), whole_report(saved_game_head(), expected));
}

TEST(ControllerReport, AssistFlagsBit0x20SwitchesSteeringHelpOn) {
    struct Case {
        const char* name;
        std::uint8_t assist_flags;
        std::uint16_t available;
        const char* others;  // state of every other aid
        const char* steering_help;
    };
    const Case cases[] = {
        {"available", 0x20, kEveryAid, "off", "on"},
        {"not available", 0x20, 0x0000, "---", "on?"},
        {"every other assist bit", 0xDF, kEveryAid, "off", "off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageBuilder b = saved_game();
        b.aids_enabled(0, 0).aids_available(c.available);
        b.car(0, 0).assist_flags(c.assist_flags);
        Block expected = kQuietBlock;
        for (std::size_t i = 0; i < 8; ++i) {
            expected[i] = with_state(expected[i], i == 7 ? c.steering_help : c.others);
        }
        expect_report(run_saved_game(b), whole_report(saved_game_head(), expected));
    }
}

// ---- the control column ---------------------------------------------------

TEST(ControllerReport, ControllerModesPickDeviceModeAndLsz) {
    struct Case {
        std::uint8_t modes;
        Block block;
    };
    const Case cases[] = {
        {0x00, kQuietBlock},
        {0xFF,
         {"  F1 Auto Brake    : ---     Clutch   dev/mode: analog  / analog  \n",
          "  F2 Auto Gear     : ---                   lsz: 11%\n",
          "  F3 Spin Recovery : ---     Brake    dev/mode: analog  / analog  \n",
          "  F4 Indestructible: ---                   lsz: 22%\n",
          "  F5 Best Line     : ---     Throttle dev/mode: analog  / analog  \n",
          "  F6 Best Gear     : ---                   lsz: 33%\n",
          "  F7 Throttle Help : ---     Steering dev/mode: analog  / analog  \n",
          "  F8 Steering Help : ---                   lsz: 44%\n", kQuietBlock[8]}},
        // Analog devices: brake and steering; analog modes: clutch and throttle.
        {0xA5,
         {"  F1 Auto Brake    : ---     Clutch   dev/mode: digital / analog  \n",
          "  F2 Auto Gear     : ---                   lsz: 11%\n",
          "  F3 Spin Recovery : ---     Brake    dev/mode: analog  / switched\n",
          "  F4 Indestructible: ---              \n",
          "  F5 Best Line     : ---     Throttle dev/mode: digital / analog  \n",
          "  F6 Best Gear     : ---                   lsz: 33%\n",
          "  F7 Throttle Help : ---     Steering dev/mode: analog  / switched\n",
          "  F8 Steering Help : ---              \n", kQuietBlock[8]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "controller_modes " << int{c.modes});
        ImageBuilder b = saved_game();
        b.car(0, 0).controller_modes(c.modes).lsz_percent(0, 11).lsz_percent(1, 22).lsz_percent(2, 33)
            .lsz_percent(3, 44);
        expect_report(run_saved_game(b), whole_report(saved_game_head(), c.block));
    }
}

TEST(ControllerReport, ClosingLineShowsShMaxLockAndRwcs) {
    struct Case {
        std::uint8_t sh, max_lock_raw, rwcs;
        const char* line;
    };
    const Case cases[] = {
        {0, 0, 0, "     SH percentage :   0%             max lock: 0       rwcs: 0%\n"},
        {5, 1, 9, "     SH percentage :   5%             max lock: 0       rwcs: 9%\n"},
        {42, 2, 13, "     SH percentage :  42%             max lock: 1       rwcs: 13%\n"},
        {100, 100, 100, "     SH percentage : 100%             max lock: 35      rwcs: 100%\n"},
        {255, 255, 255, "     SH percentage : 255%             max lock: 90      rwcs: 255%\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "max_lock_raw " << int{c.max_lock_raw});
        ImageBuilder b = saved_game();
        b.car(0, 0).sh_percentage(c.sh).max_lock_raw(c.max_lock_raw).rwcs_percent(c.rwcs);
        Block expected = kQuietBlock;
        expected[8] = c.line;
        expect_report(run_saved_game(b), whole_report(saved_game_head(), expected));
    }
}

// ---- which block and car ---------------------------------------------------

TEST(ControllerReport, HotlapReadsCarBlock1AndSavedGameCarBlock0) {
    // Block 0: auto brake on, and its car has steering help and analog controls.
    // Block 1: auto gear on, its car nothing.
    auto set_blocks = [](ImageBuilder& b) {
        b.aids_enabled(0, 0x0001).aids_enabled(1, 0x0002).aids_available(kEveryAid);
        b.car(0, 0).assist_flags(0x20).controller_modes(0xFF);
        b.car(1, 0).car_id(0x81);
    };
    Block off = kQuietBlock;
    for (std::size_t i = 0; i < 8; ++i) off[i] = with_state(off[i], "off");

    ImageBuilder lap = hotlap(Release::v113, 0);
    set_blocks(lap);
    Block hotlap_block = off;
    hotlap_block[1] = "  F2 Auto Gear     : on               \n";
    expect_report(run_hotlap(lap), whole_report(hotlap_head("1.13"), hotlap_block));

    ImageBuilder game = saved_game();
    set_blocks(game);
    const Block saved_game_block = {
        "  F1 Auto Brake    : on      Clutch   dev/mode: analog  / analog  \n",
        "  F2 Auto Gear     : off                   lsz: 0%\n",
        "  F3 Spin Recovery : off     Brake    dev/mode: analog  / analog  \n",
        "  F4 Indestructible: off                   lsz: 0%\n",
        "  F5 Best Line     : off     Throttle dev/mode: analog  / analog  \n",
        "  F6 Best Gear     : off                   lsz: 0%\n",
        "  F7 Throttle Help : off     Steering dev/mode: analog  / analog  \n",
        "  F8 Steering Help : on                    lsz: 0%\n",
        kQuietBlock[8],
    };
    expect_report(run_saved_game(game), whole_report(saved_game_head(), saved_game_block));
}

// ---- samples past the image ------------------------------------------------

TEST(ControllerLogBounds, SavedGame113ShorterThanItsLogStopsTheRun) {
    ImageBuilder b = saved_game();
    b.resize(kSavedGame113Length - 1);
    expect_report(run_saved_game(b), broken_off(saved_game_head()), 1);
}

// log_end below log_begin: the wrapped difference gives 613566756 samples,
// whose end lies past 2^32 (in 32 bits it would wrap back inside the image).
TEST(ControllerLogBounds, HotlapWithLogEndBelowLogBeginStopsTheRun) {
    struct Case {
        Release release;
        std::vector<std::string> options;
        const char* version;
    };
    const Case cases[] = {{Release::v113, {}, "1.13"}, {Release::v100, {"-z100"}, "1.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ImageBuilder b = hotlap(c.release, 0);
        b.log_header(1000, 999);
        expect_report(run_hotlap(b, c.options), broken_off(hotlap_head(c.version)), 1);
    }
}

// A 1.00 saved game forced to another release is read at the 1.13 log
// position, whose 560 samples end 528 bytes past the image.
TEST(ControllerLogBounds, SavedGameForcedToTheOtherReleaseStopsTheRun) {
    for (const char* release : {"113", "110"}) {
        SCOPED_TRACE(release);
        const ToolRun run = run_saved_game(saved_game(Release::v100), {std::string("-z") + release});
        const std::string shown = std::string(release).insert(1, ".");
        expect_report(run, broken_off(saved_game_head(shown)), 1);
    }
}

// A hotlap of 276492 to 276843 bytes whose 1.00 head does not match its
// length is read as 1.13; its header words would lie past the image end.
TEST(ControllerLogBounds, HotlapTooShortForThe113LogHeader) {
    for (const std::size_t length : {std::size_t{276492}, std::size_t{276600}, std::size_t{276843}}) {
        SCOPED_TRACE(length);
        ImageBuilder b = hotlap(Release::v113, 0);
        b.resize(length);
        b.put_u32(kLogHead100At, 0x4000).put_u32(kLogHead100At + 4, 0x4000 + 7);  // one sample
        expect_report(run_hotlap(b), broken_off(hotlap_head("1.13")), 1);
    }
    // 276844 bytes hold the header with no samples: the report is complete.
    expect_report(run_hotlap(hotlap(Release::v113, 0)), whole_report(hotlap_head("1.13"), kQuietBlock));
}

TEST(ControllerLogBounds, SecondOfThreeFilesStopsTheRunAfterItsCarSummary) {
    ImageBuilder short_game = saved_game();
    short_game.resize(kSavedGame113Length - 1);
    const Bytes good = make_file(kKindUnlimitedPractice, saved_game().bytes());
    const ToolRun run = run_on_files({{"a.gp3", good},
                                      {"b.gp3", make_file(kKindUnlimitedPractice, short_game.bytes())},
                                      {"c.gp3", good}},
                                     {"a.gp3", "b.gp3", "c.gp3"});
    const std::string expected = kBanner + file_header("a.gp3") + saved_game_head() + joined(kQuietBlock) +
                                 kZeroSetup + file_header("b.gp3") + saved_game_head() + kInternalError1;
    expect_report(run, expected, 1);
}

}  // namespace
}  // namespace pitwise::testing
