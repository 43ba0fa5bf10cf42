// The two car blocks: player references, the fallback search, order arrays,
// team slots and the per-car name tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "image/car_block.hpp"
#include "image/game_image.hpp"
#include "image/release_detection.hpp"
#include "support/gp3_builder.hpp"

namespace pitwise {
namespace {

using testing::ImageBuilder;
using testing::Release;

// Builds small game images with ImageBuilder, then checks what the car block readers return
// against hand-written tables. Tests that depend on the release go through layout_of, which
// derives the offsets from a view of the builder's bytes, while the name and order tests read the
// view directly. Records come back as views into the builder's own buffer, so record_index can
// name them by address, and the builder must outlive them. The image size suits both releases,
// because block 1's records end earlier under 1.00, at 259884.
constexpr std::size_t kBothCarArrays113 = 260060;  // end of block 1's records under 1.13

GameRelease version_of(Release release) { return release == Release::v100 ? 100 : 113; }

GameImage view(const ImageBuilder& b) { return GameImage(b.bytes().data(), b.bytes().size()); }

ImageLayout layout_of(const ImageBuilder& b, Release release) {
    return make_layout(view(b), false, version_of(release), false);
}

// Which record of `block` a result designates, by where its bytes lie; -1 for none.
int record_index(ImageBuilder& b, int block, const std::optional<CarRecord>& car) {
    // Three outcomes stay distinct: -1 is a legitimate "no record", 0 to 21 is a match, and -2
    // fails the test and equals no expected value in the tables. A copy of the right record would
    // also end at -2, since addresses are compared and not contents.
    if (!car) return -1;
    EXPECT_EQ(car->bytes.size(), 932u);
    for (int k = 0; k < 22; ++k) {
        if (car->bytes.data() == b.bytes().data() + b.car(block, k).offset()) return k;
    }
    ADD_FAILURE() << "record lies at no record start of block " << block;
    return -2;
}

TEST(CarBlock, RecordArraysMoveWithTheRelease) {
    // The image is empty, so the offsets checked here can only come from the release number passed
    // in.
    const ImageLayout v100 = make_layout(GameImage(), false, 100, false);
    EXPECT_EQ(block_cars(v100, 0), 96632u);
    EXPECT_EQ(block_cars(v100, 1), 239380u);
    // Block 1 starts at 239380 and 22 records of 932 bytes take 20504, which gives the end at
    // 259884.
    EXPECT_EQ(car_record_offset(v100, 1, 21) + 932, 259884u);
    // Every release but 100 has the 1.13 layout.
    for (const GameRelease version : {113, 112, -5}) {
        const ImageLayout layout = make_layout(GameImage(), false, version, true);
        EXPECT_EQ(block_cars(layout, 0), 96632u);
        EXPECT_EQ(block_cars(layout, 1), 239556u);
        EXPECT_EQ(car_record_offset(layout, 1, 21) + 932, 260060u);
    }
}

TEST(CarBlock, AidsEnabledWordOfEachBlock) {
    for (const Release release : {Release::v100, Release::v113}) {
        ImageBuilder b(release, kBothCarArrays113);
        // The values differ between blocks and between their two bytes, so reading the wrong block
        // or swapping the bytes would show.
        b.aids_enabled(0, 0x1234).aids_enabled(1, 0x5678);
        EXPECT_EQ(aids_enabled(layout_of(b, release), 0), 0x1234u);
        EXPECT_EQ(aids_enabled(layout_of(b, release), 1), 0x5678u);
    }
}

TEST(PlayerCar, ReferenceDesignatesRecordOrNone) {
    struct Case {
        std::int32_t ref;
        int record;  // -1: none
    };
    // A valid reference is 4 + 932 * k for k from 0 to 21: 936 gives record 1 and 19576 gives
    // record 21. Zero means none, 2 and 5 fall off a record start, and -928 is a whole record
    // before the first. The two extremes check that the arithmetic on the reference copes with the
    // ends of the 32-bit range.
    const Case cases[] = {
        {0, -1},    {4, 0},      {936, 1},        {19576, 21},
        {2, -1},    {5, -1},     {935, -1},       {19580, -1},  // 19580 would be record 22
        {-928, -1}, {INT32_MIN, -1}, {INT32_MAX, -1},
    };
    for (const Release release : {Release::v100, Release::v113}) {
        for (int block = 0; block < 2; ++block) {
            for (const Case& c : cases) {
                SCOPED_TRACE(::testing::Message() << "release " << version_of(release) << " block "
                                                  << block << " ref " << c.ref);
                ImageBuilder b(release, kBothCarArrays113);
                b.player_car_ref(block, c.ref);
                EXPECT_EQ(record_index(b, block, player_car(layout_of(b, release), block)), c.record);
            }
        }
    }
}

struct SearchCase {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*set)(ImageBuilder&);
    int block0;  // record index, -1 for none
    int block1;
    // Tells whether the search ran, not whether it succeeded: it is true even where both blocks
    // end up with no record.
    bool found_by_search;
};

const SearchCase kSearchCases[] = {
    {"both blocks referenced",
     [](ImageBuilder& b) { b.player_car(0, 2).player_car(1, 5); }, 2, 5, false},
    {"block 0 referenced: block 1 is not searched",
     [](ImageBuilder& b) {
         b.player_car(0, 2);
         b.car(1, 3).car_id(0x45);
     },
     2, -1, false},
    {"block 0 unreferenced: block 0 searched, block 1 keeps its reference",
     [](ImageBuilder& b) {
         // Block 1's marked record 0 is bait: the result must stay at the referenced record 5
         // although block 0 is being searched.
         b.player_car(1, 5);
         b.car(1, 0).car_id(0x41);
         b.car(0, 3).car_id(0x45);
         b.car(0, 7).car_id(0x87);
     },
     3, 5, true},
    {"neither referenced: the first marked record of each block",
     [](ImageBuilder& b) {
         // The marks are the top two bits of the byte, and either one counts: 0x45 has bit 6, 0x87
         // has bit 7. In block 0 record 7 comes before the marked record 21, in block 1 record 3
         // before record 7.
         b.car(1, 3).car_id(0x45);
         b.car(1, 7).car_id(0x87);
         b.car(0, 7).car_id(0x87);
         b.car(0, 21).car_id(0x56);
     },
     7, 3, true},
    {"neither referenced, no marks: the search finds nothing",
     [](ImageBuilder& b) {
         for (int k = 0; k < 22; ++k) b.car(0, k).car_id(static_cast<std::uint8_t>(k + 1));
         // 0x3F is the largest byte with neither mark bit set, so a search that merely looked for
         // large values would be caught.
         b.car(0, 0).car_id(0x3F);
         b.car(1, 0).car_id(0x3F);
     },
     -1, -1, true},
    {"session not started: no search",
     [](ImageBuilder& b) {
         b.session_started(0).player_car(1, 5);
         b.car(0, 3).car_id(0x45);
         b.car(1, 3).car_id(0x45);
     },
     -1, 5, false},
    {"an invalid reference in block 0 counts as none",
     [](ImageBuilder& b) {
         // This is 1869, one byte past the start of record 2. Rounding it down would select record
         // 2, whose byte has no mark, instead of searching and finding record 9.
         b.player_car_ref(0, 4 + 932 * 2 + 1).player_car(1, 1);
         b.car(0, 2).car_id(0x03);
         b.car(0, 9).car_id(0x8A);
     },
     9, 1, true},
    {"an invalid reference in block 1 counts as none",
     [](ImageBuilder& b) {
         // 20508 lies on the 932-byte step but would be record 22, one past the last, so only the
         // range check rejects it.
         b.player_car_ref(1, 4 + 932 * 22);
         b.car(1, 21).car_id(0x96);
     },
     -1, 21, true},
};

TEST(ResolvePlayerCars, SearchTable) {
    for (const Release release : {Release::v100, Release::v113}) {
        for (const SearchCase& c : kSearchCases) {
            SCOPED_TRACE(::testing::Message() << c.what << " (release " << version_of(release) << ")");
            ImageBuilder b(release, kBothCarArrays113);
            // Must come before c.set, so that the case without a started session can overwrite it
            // with 0.
            b.session_started(0x80);  // any nonzero byte
            c.set(b);
            const PlayerCars cars = resolve_player_cars(layout_of(b, release));
            EXPECT_EQ(record_index(b, 0, cars.block0), c.block0);
            EXPECT_EQ(record_index(b, 1, cars.block1), c.block1);
            EXPECT_EQ(cars.found_by_search, c.found_by_search);
        }
    }
}

TEST(OrderPosition, FirstEntryEqualToTheWholeByte) {
    struct Case {
        const char* what;
        std::uint8_t car_id;
        int expected;
    };
    ImageBuilder b(Release::v113, kBothCarArrays113);
    // 0x45 stands at entries 9 and 14 to show that the lower one wins. 0x05 at entry 2 has the
    // same low six bits, so comparing ids without their marks would wrongly give 2 for 0x45.
    b.grid_order(0, 0x11).grid_order(2, 0x05).grid_order(9, 0x45).grid_order(14, 0x45)
        .grid_order(21, 0x16);
    const Case cases[] = {
        {"marked byte found at its own entry, not at the unmarked one", 0x45, 9},
        {"unmarked byte at its entry", 0x05, 2},
        {"entry 0", 0x11, 0},
        {"entry 21", 0x16, 21},
        {"same car id with the other mark", 0x85, -1},
        {"absent", 0x07, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(order_position(grid_order(view(b)), c.car_id), c.expected);
    }
}

TEST(OrderPosition, LooksAtTwentyTwoEntriesOnly) {
    std::uint8_t entries[23] = {};
    entries[22] = 0x45;
    // The view is 23 bytes long and the match sits at index 22, so the limit has to come from
    // order_position and not from the view's size.
    EXPECT_EQ(order_position(ByteView(entries, sizeof entries), 0x45), -1);
}

TEST(TeamIndex, TwoCarsPerTeam) {
    struct Case {
        std::uint8_t car_id;
        std::uint8_t team;
    };
    // The team is (id - 1) / 2 on the low six bits: 0x56 holds id 22 and gives 21 / 2 = 10, and
    // 0xFF holds 63 and gives 31. Id 0 has no car before it to pair with and is expected to give
    // 0, without wrapping below zero.
    const Case cases[] = {{0, 0},     {1, 0},     {2, 0},      {3, 1},      {4, 1},
                          {22, 10},   {0x56, 10}, {0xC3, 1},   {63, 31},    {0xFF, 31}};
    for (const Case& c : cases) {
        EXPECT_EQ(team_index(c.car_id), c.team) << "car_id byte " << int{c.car_id};
    }
}

TEST(CarNames, SlotsOfTheCarIdWithoutMarks) {
    ImageBuilder b(Release::v113, kBothCarArrays113);
    b.car_number(0, 99).car_number(5, 17).car_number(22, 40);
    b.driver_name(0, "Nobody").driver_name(5, "Finn Fairley");
    b.team_name(2, "Falcon").engine_name(2, "Cielo");
    const GameImage image = view(b);
    // 0xC5 has both marks set; dropping them leaves slot 5. Likewise 0x56 leaves slot 22, and 0x00
    // reads slot 0 like any other slot.
    EXPECT_EQ(car_number(image, 0xC5), 17u);
    EXPECT_EQ(car_number(image, 0x56), 40u);
    EXPECT_EQ(car_number(image, 0x00), 99u);
    EXPECT_EQ(driver_name(image, 0x45), "Finn Fairley");
    EXPECT_EQ(driver_name(image, 0x00), "Nobody");
    EXPECT_EQ(team_name(image, 2), "Falcon");
    EXPECT_EQ(engine_name(image, 2), "Cielo");
}

TEST(CarNames, SlotWithoutZeroByteIsWholeSlot) {
    ImageBuilder b(Release::v113, kBothCarArrays113);
    // Each full slot is followed by text that must not join it: driver 22 by
    // team 0, team 10 by engine 0, engine 10 by a nonzero byte.
    b.driver_name(22, "ABCDEFGHIJKLMNOPQRSTUVWX").team_name(0, "Next");
    b.team_name(10, "Granite Works").engine_name(0, "Joined");
    b.engine_name(10, "Kinetic Power");
    b.engine_name(11, "Z");  // the bytes right after the last engine slot
    const GameImage image = view(b);
    EXPECT_EQ(driver_name(image, 22), "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(team_name(image, 0), "Next");
    EXPECT_EQ(team_name(image, 10), "Granite Works");
    EXPECT_EQ(engine_name(image, 10), "Kinetic Power");
}

}  // namespace
}  // namespace pitwise
