// Release detection, the offset tables and the global field readers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "image/game_image.hpp"
#include "image/image_layout.hpp"
#include "image/release_detection.hpp"
#include "support/gp3_builder.hpp"

namespace pitwise {
namespace {

using testing::ImageBuilder;
using testing::Release;

// The loader's order: the flag is read from the image, then the release is decided.
GameRelease detected(const ImageBuilder& b, GameRelease forced) {
    const GameImage image(b.bytes().data(), b.bytes().size());
    return detect_release(image, hotlap_flag(image) != 0, forced);
}

// The builder gets v100 whatever the length, so the release a case expects can only come from the
// length: 328240 bytes gives 100, one byte fewer or more gives 113.
ImageBuilder saved_game(std::size_t length) {
    ImageBuilder b(Release::v100, length);
    b.hotlap_flag(0);
    return b;
}

// The 1.00 log head sits at the same place whichever release wrote the file:
// detection always reads it there.
ImageBuilder hotlap(std::size_t length, std::uint32_t log_begin, std::uint32_t log_end) {
    ImageBuilder b(Release::v100, length);
    b.hotlap_flag(1).log_header(log_begin, log_end);
    return b;
}

// `make` is a plain function pointer, so the lambdas in the table can capture nothing; each image
// is built when its case runs, not when the table is.
struct DetectionCase {
    const char* what;
    ImageBuilder (*make)();
    GameRelease forced;
    GameRelease expected;
};

// A hotlap counts as 1.00 when its length equals 276492, the end of the 1.00 log head, plus the
// end mark minus the start mark in unsigned 32-bit arithmetic. Marks 1000 and 1700 give 276492 +
// 700 = 277192; marks 0xFFFFFFFF and 0 differ by 1 after wrapping, giving 276493. Marks 1700 and
// 1000 wrap to a difference of almost 2^32, which the image length cannot match, so the answer is
// 113.
const DetectionCase kDetectionCases[] = {
    {"saved game one byte under the 1.00 length", [] { return saved_game(328239); }, 0, 113},
    {"saved game of the 1.00 length", [] { return saved_game(328240); }, 0, 100},
    {"saved game one byte over the 1.00 length", [] { return saved_game(328241); }, 0, 113},
    {"saved game of the 1.13 length", [] { return saved_game(328768); }, 0, 113},
    {"hotlap whose samples end at the image end", [] { return hotlap(277192, 1000, 1700); }, 0, 100},
    {"hotlap one byte longer than its samples", [] { return hotlap(277193, 1000, 1700); }, 0, 113},
    {"hotlap with a wrapped difference of 1", [] { return hotlap(276493, 0xFFFFFFFFu, 0); }, 0, 100},
    {"hotlap with an empty log at 276492 bytes", [] { return hotlap(276492, 7, 7); }, 0, 100},
    {"hotlap whose end mark is below its start", [] { return hotlap(277192, 1700, 1000); }, 0, 113},
    {"hotlap flag set: the saved-game length rule does not apply", [] { return hotlap(328240, 0, 0); }, 0, 113},
    {"forced 100 on a 1.13 saved game", [] { return saved_game(328768); }, 100, 100},
    {"forced 113 on a 1.00 saved game", [] { return saved_game(328240); }, 113, 113},
    {"forced 110 on a 1.00 hotlap", [] { return hotlap(277192, 1000, 1700); }, 110, 110},
    {"forced negative value taken unchanged", [] { return saved_game(328240); }, -5, -5},
    {"forced 0 means detection", [] { return saved_game(328240); }, 0, 100},
};

TEST(DetectRelease, CasesTable) {
    for (const DetectionCase& c : kDetectionCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(detected(c.make(), c.forced), c.expected);
    }
}

// The match on 100 is exact: 110 and even -100 get the same offsets as 113. Between the two tables
// the second car block moves by 176 bytes and the hotlap log by 352, while the first car block
// stays at 85900.
TEST(OffsetsFor, OnlyHundredHasTheOldTable) {
    struct Case {
        GameRelease release;
        std::uint32_t block1;
        std::uint32_t hotlap_log;
    };
    const Case cases[] = {{100, 228648, 276484}, {113, 228824, 276836},
                          {110, 228824, 276836}, {-100, 228824, 276836}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.release);
        const ImageLayout layout = make_layout(GameImage(), false, c.release, c.release != 100);
        EXPECT_EQ(layout.block_base(0), 85900u);
        EXPECT_EQ(layout.block_base(1), c.block1);
        EXPECT_EQ(offsets_for(c.release).car_block[0], 85900u);
        EXPECT_EQ(offsets_for(c.release).car_block[1], c.block1);
        EXPECT_EQ(offsets_for(c.release).hotlap_log, c.hotlap_log);
    }
}

// Each minimum is the start of the second car block plus 31236 bytes: 228648 + 31236 = 259884 for
// 100, and 228824 + 31236 = 260060 for the others.
TEST(MinLengthForRelease, EndOfTheTwoCarArrays) {
    EXPECT_EQ(min_length_for_release(100), 259884);
    EXPECT_EQ(min_length_for_release(113), 260060);
    EXPECT_EQ(min_length_for_release(110), 260060);
    EXPECT_EQ(kMinLengthForFlag, 82361);
    // The 1.00 log starts at 276484 and its head holds two 32-bit marks, so detection needs 276484
    // + 8 bytes even for a hotlap that turns out to be 1.13.
    EXPECT_EQ(kMinLengthForDetectedHotlap, 276492);
}

TEST(GlobalFields, ReadersFindTheFieldsWhereTheFormatPutsThem) {
    ImageBuilder b(Release::v113, 140000);
    // Neighbouring fields get values whose bytes differ, so a reader one byte
    // off or one size wrong reads something else.
    b.track_index(-1).race_type(0x01020304).level(0xA1B2).level_variant(0xC3D4)
        .race_distance_percent(0xE5F6).weather_custom(0x80).rain_probability(0xFE)
        .frame_rate_divisor(0x87654321u).hotlap_flag(0x02).race_laps_total(0x1122)
        .race_laps_done(0x3344).session_time_left(0x5566).session_minutes(0x7788)
        .session_mode(0x99).session_started(0x40).aids_available(0xBEEF)
        .qualifying_time(3, 0x0ABCDEF1u).race_time(3, 0x0FEDCBA9u)
        .fastest_lap_order(0, 0x31).grid_order(0, 0x32);
    const GameImage image(b.bytes().data(), b.bytes().size());

    EXPECT_EQ(track_index(image), -1);
    EXPECT_EQ(race_type(image), 0x01020304);
    EXPECT_EQ(level(image), 0xA1B2u);
    EXPECT_EQ(level_variant(image), 0xC3D4u);
    EXPECT_EQ(race_distance_percent(image), 0xE5F6u);
    // Flags come back as 0 or 1, not as the stored byte: 0x80 here, 0x02 for the hotlap flag and
    // 0x40 for session_started all read as 1.
    EXPECT_EQ(weather_custom(image), 1);
    EXPECT_EQ(rain_probability(image), 0xFEu);
    EXPECT_EQ(frame_rate_divisor(image), 0x87654321u);
    EXPECT_EQ(hotlap_flag(image), 1);
    EXPECT_EQ(race_laps_total(image), 0x1122u);
    EXPECT_EQ(race_laps_done(image), 0x3344u);
    EXPECT_EQ(session_time_left(image), 0x5566u);
    EXPECT_EQ(session_minutes(image), 0x7788u);
    EXPECT_EQ(session_mode(image), 0x99);
    EXPECT_EQ(session_started(image), 1);
    EXPECT_EQ(aids_available(image), 0xBEEFu);
    // The per-car tables are indexed by the car id without its player marks.
    EXPECT_EQ(qualifying_time(image, 0xC3), 0x0ABCDEF1u);
    // 0x43 is car 3 with bit 0x40 set, and 0xC3 above has 0x80 set as well. Both bits must be
    // masked off to reach slot 3, where the builder put the times.
    EXPECT_EQ(race_time(image, 0x43), 0x0FEDCBA9u);
    EXPECT_EQ(fastest_lap_order(image).size(), 22u);
    EXPECT_EQ(fastest_lap_order(image).u8(0), 0x31);
    EXPECT_EQ(grid_order(image).size(), 22u);
    EXPECT_EQ(grid_order(image).u8(0), 0x32);
}

TEST(GlobalFields, FlagsReadZeroAsZero) {
    ImageBuilder b(Release::v100, 140000);
    const GameImage image(b.bytes().data(), b.bytes().size());
    EXPECT_EQ(weather_custom(image), 0);
    EXPECT_EQ(hotlap_flag(image), 0);
    EXPECT_EQ(session_started(image), 0);
}

TEST(GlobalFields, FrameRateIs256OverTheDivisor) {
    struct Case {
        std::uint32_t divisor;
        double fps;
    };
    // The divisor is unsigned: read as a signed number, 0xFFFFFFFF would be -1 and the rate -256.
    const Case cases[] = {{256, 1.0}, {8, 32.0}, {1, 256.0}, {0xFFFFFFFFu, 256.0 / 4294967295.0}};
    for (const Case& c : cases) {
        ImageBuilder b(Release::v100, 64);
        b.frame_rate_divisor(c.divisor);
        EXPECT_DOUBLE_EQ(frame_rate(GameImage(b.bytes().data(), b.bytes().size())), c.fps) << c.divisor;
    }
    // No divisor is set, so the field is zero and the division yields infinity instead of an
    // error. The sign is checked too, since isinf also accepts minus infinity.
    ImageBuilder zero(Release::v100, 64);
    const double infinite = frame_rate(GameImage(zero.bytes().data(), zero.bytes().size()));
    EXPECT_TRUE(std::isinf(infinite) && infinite > 0);
}

}  // namespace
}  // namespace pitwise
