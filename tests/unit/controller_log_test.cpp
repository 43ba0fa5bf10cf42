// Where the controller log lies for each file kind and release, how many
// samples it holds, and the rule that ends the report when they pass the image.
#include <gtest/gtest.h>

#include <cstdint>

#include "image/controller_log.hpp"
#include "image/release_detection.hpp"
#include "support/gp3_builder.hpp"

namespace pitwise {
namespace {

using testing::Bytes;
using testing::ImageBuilder;
using testing::Release;

// The last argument is true for a version other than 113 and 100, such as the 110 and -5 below.
// The image is passed as a pointer and a length, so callers keep it alive until they are done with
// the layout.
ImageLayout loaded(const Bytes& image, bool hotlap, GameRelease version) {
    return make_layout(ByteView(image.data(), image.size()), hotlap, version, version != 113 && version != 100);
}

// The length is that of the whole image and may cut the log or its header short. The hotlap flag
// is set even for images that a test then reads as saved games, since loaded() takes the kind from
// its own argument.
ImageBuilder hotlap_image(Release release, std::size_t length, std::uint32_t log_begin, std::uint32_t log_end) {
    ImageBuilder b(release, length);
    b.hotlap_flag(1).log_header(log_begin, log_end);
    return b;
}

// The image is built for one release and read as version; the two may differ, as with a forced
// release.
struct LocateCase {
    const char* name;
    ImageBuilder image;
    bool hotlap;
    GameRelease version;
    std::uint32_t first_sample;
    std::uint32_t count;
};

TEST(ControllerLog, LocatesTheLogByFileKindAndRelease) {
    const std::size_t long_hotlap = testing::kHotlap113LogSamples + 7000;
    // A sample takes 7 bytes, and the count is end minus begin in unsigned 32 bits, divided by 7
    // and rounded down: 1020 - 1000 = 20 gives 2, and 5 - 0xFFFFFFF0 = 21 gives 3. With end one
    // below begin the difference is 4294967295, hence 613566756. locate_controller_log reports
    // such a count as it is; controller_log_fits is what turns it down.
    const LocateCase cases[] = {
        {"1.00 hotlap, 20 bytes: two samples", hotlap_image(Release::v100, long_hotlap, 1000, 1020), true, 100,
         276492, 2},
        {"1.13 hotlap", hotlap_image(Release::v113, long_hotlap, 5000, 5700), true, 113, 276844, 100},
        {"1.13 hotlap read as 1.10", hotlap_image(Release::v113, long_hotlap, 5000, 5700), true, 110, 276844, 100},
        // The 1.13 header position of this 1.00 image holds zeros.
        {"1.00 hotlap forced to 1.13", hotlap_image(Release::v100, long_hotlap, 5000, 5700), true, 113, 276844, 0},
        {"1.13 hotlap forced to 1.00", hotlap_image(Release::v113, long_hotlap, 5000, 5700), true, 100, 276492, 0},
        {"end below begin wraps", hotlap_image(Release::v100, long_hotlap, 1000, 999), true, 100, 276492,
         613566756},
        {"difference wrapping to 21", hotlap_image(Release::v100, long_hotlap, 0xFFFFFFF0u, 5), true, 100, 276492,
         3},
        {"equal marks", hotlap_image(Release::v100, long_hotlap, 0x12345678, 0x12345678), true, 100, 276492, 0},
        // A saved game reads no header, whatever the hotlap position holds.
        {"1.00 saved game", hotlap_image(Release::v100, testing::kSavedGame100Length, 0, 700), false, 100, 324320,
         560},
        {"1.13 saved game", hotlap_image(Release::v113, testing::kSavedGame113Length, 0, 700), false, 113, 324848,
         560},
        {"saved game forced to -5", hotlap_image(Release::v100, testing::kSavedGame100Length, 0, 700), false, -5,
         324848, 560},
    };
    for (const LocateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ControllerLog log = locate_controller_log(loaded(c.image.bytes(), c.hotlap, c.version));
        EXPECT_EQ(log.first_sample, c.first_sample);
        EXPECT_EQ(log.count, c.count);
        EXPECT_TRUE(log.header_inside);
    }
}

TEST(ControllerLog, HeaderWordsPastTheImageAreNotRead) {
    struct Case {
        GameRelease version;
        std::size_t length;
        bool inside;
    };
    // The header's last byte lies just in front of the first sample, so an image that ends where
    // the samples begin still holds it and one byte less does not. The marks are equal, so the
    // count is 0 both ways and header_inside alone tells the two apart.
    const Case cases[] = {{113, 276843, false}, {113, 276844, true}, {100, 276491, false}, {100, 276492, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const Bytes image = hotlap_image(Release::v113, c.length, 0, 0).bytes();
        const ControllerLog log = locate_controller_log(loaded(image, true, c.version));
        EXPECT_EQ(log.header_inside, c.inside);
        EXPECT_EQ(log.count, 0u);
    }
}

// The bounds rule: the log fits when its header words and every sample lie
// inside the image.
void expect_bounds(const Bytes& image, bool hotlap, GameRelease version, bool passes) {
    const ImageLayout layout = loaded(image, hotlap, version);
    EXPECT_EQ(controller_log_fits(layout, locate_controller_log(layout)), passes);
}

TEST(ControllerLog, SamplesMustEndInsideTheImage) {
    struct Case {
        const char* name;
        Bytes image;
        bool hotlap;
        GameRelease version;
        bool passes;
    };
    const std::size_t h100 = testing::kHotlap100LogSamples, h113 = testing::kHotlap113LogSamples;
    const std::size_t s100 = testing::kSavedGame100Length, s113 = testing::kSavedGame113Length;
    // 560 samples of 7 bytes are 3920, and 324320 + 3920 = 328240, the exact length of a 1.00
    // saved game. Read as 1.13 the log begins 528 bytes later and runs past that end. A header
    // past the image fails even with equal marks, which give no samples.
    const Case cases[] = {
        {"1.00 saved game of 328240 bytes", ImageBuilder(Release::v100, s100).bytes(), false, 100, true},
        {"1.00 saved game one byte short", ImageBuilder(Release::v100, s100 - 1).bytes(), false, 100, false},
        {"1.13 saved game of 328768 bytes", ImageBuilder(Release::v113, s113).bytes(), false, 113, true},
        {"1.13 saved game one byte short", ImageBuilder(Release::v113, s113 - 1).bytes(), false, 113, false},
        {"1.00 saved game read as 1.13", ImageBuilder(Release::v100, s100).bytes(), false, 113, false},
        {"1.00 hotlap, no samples", hotlap_image(Release::v100, h100, 8, 8).bytes(), true, 100, true},
        {"1.13 hotlap, no samples", hotlap_image(Release::v113, h113, 8, 8).bytes(), true, 113, true},
        {"1.13 header past the image", hotlap_image(Release::v113, h113 - 1, 8, 8).bytes(), true, 113, false},
        // Two samples take 14 bytes; the 6 left over need not be in the image.
        {"two samples end at the image end", hotlap_image(Release::v100, h100 + 14, 0, 20).bytes(), true, 100,
         true},
        {"two samples, one byte short", hotlap_image(Release::v100, h100 + 13, 0, 20).bytes(), true, 100, false},
        // 276492 + 7 * 613566756 wraps in 32 bits to 276488, inside the image.
        {"end below begin", hotlap_image(Release::v100, h100, 1000, 999).bytes(), true, 100, false},
        {"1.13 end below begin", hotlap_image(Release::v113, h113 + 700, 1000, 999).bytes(), true, 113, false},
    };
    for (const Case& c : cases) {
        // The expectation sits in a helper, so failures share one line there and the trace names
        // the case.
        SCOPED_TRACE(c.name);
        expect_bounds(c.image, c.hotlap, c.version, c.passes);
    }
}

}  // namespace
}  // namespace pitwise
