// Addressing of the setup store: the slot of a car id at a track, the record
// in use, and the car ids and tracks for which the store holds no slot.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "image/setup_store.hpp"
#include "support/gp3_builder.hpp"

namespace pitwise {
namespace {

using testing::ImageBuilder;
using testing::Release;

// Long enough for the whole store (it ends at 80931).
constexpr std::size_t kImageLength = 81000;

std::size_t offset_in(const ImageBuilder& b, ByteView view) {
    return static_cast<std::size_t>(view.data() - b.bytes().data());
}

GameImage image_of(const ImageBuilder& b) { return GameImage(b.bytes().data(), b.bytes().size()); }

TEST(SetupStore, SlotOfCarIdAtTrack) {
    struct Case {
        std::uint8_t car_id_byte;
        std::int32_t track;
        std::size_t slot;
    };
    const Case cases[] = {
        {1, 0, 588},       {1, 1, 816},   {2, 0, 4240},  {22, 15, 80700},
        {0x81, 0, 588},    {0x41, 3, 1272}, {0xD6, 15, 80700},  // player marks do not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "car id byte " << int{c.car_id_byte} << ", track " << c.track);
        EXPECT_EQ(setup_slot_offset(c.car_id_byte, c.track), static_cast<std::int64_t>(c.slot));
        ImageBuilder b(Release::v113, kImageLength);
        b.track_index(c.track);
        const std::optional<SetupSlot> slot = setup_slot(image_of(b), c.car_id_byte);
        ASSERT_TRUE(slot.has_value());
        EXPECT_EQ(offset_in(b, slot->bytes), c.slot);
        EXPECT_EQ(slot->bytes.size(), 228u);
    }
    // The last slot of car id 22 ends at 80927; its area at 80931.
    EXPECT_EQ(setup_slot_offset(22, 15) + kSetupSlotSize - 1, 80927);
    EXPECT_EQ(setup_slot_offset(22, 0) + kSetupAreaSize - 1, 80931);
}

TEST(SetupStore, RecordInUse) {
    struct Case {
        std::uint8_t selected_setup;
        std::uint8_t two_setups_only;
        int index;
        std::size_t record;  // image offset, car id 1 at track 0
    };
    const Case cases[] = {
        {0, 0, 0, 592},    {1, 0, 1, 648},    {2, 0, 2, 704},    {3, 0, 3, 760},
        {7, 0, 3, 760},    {7, 1, 1, 648},    {7, 0x80, 1, 648}, {2, 1, 0, 592},
        {2, 0xFF, 0, 592}, {0xFE, 0, 2, 704}, {0xFD, 1, 1, 648},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "selected_setup " << int{c.selected_setup} << ", two_setups_only "
                                          << int{c.two_setups_only});
        ImageBuilder b(Release::v113, kImageLength);
        b.setup_slot(1, 0).selected_setup(c.selected_setup).two_setups_only(c.two_setups_only);
        const std::optional<SetupInUse> in_use = setup_in_use(image_of(b), 0x81);
        ASSERT_TRUE(in_use.has_value());
        EXPECT_EQ(setup_index_in_use(in_use->slot), c.index);
        EXPECT_EQ(offset_in(b, in_use->slot.bytes), 588u);
        EXPECT_EQ(offset_in(b, in_use->record.bytes), c.record);
        EXPECT_EQ(in_use->record.bytes.size(), 56u);
    }
}

// The store has slots for car ids 1..22 and tracks 0..15 only; the formula
// would put the others over other fields of the image (car id 0 at track 16
// lands at 584, inside the image).
TEST(SetupStore, NoSlotOutsideTheStore) {
    struct Case {
        std::uint8_t car_id_byte;
        std::int32_t track;
        bool stored;
    };
    const Case cases[] = {
        {1, 0, true},     {22, 15, true},    {0, 0, false},         {0x80, 16, false}, {23, 0, false},
        {63, 0, false},   {0xFF, 3, false},  {1, -1, false},        {1, 16, false},    {5, INT_MIN, false},
        {5, INT_MAX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "car id byte " << int{c.car_id_byte} << ", track " << c.track);
        EXPECT_EQ(setup_is_stored(c.car_id_byte, c.track), c.stored);
        ImageBuilder b(Release::v113, kImageLength);
        b.track_index(c.track);
        EXPECT_EQ(setup_slot(image_of(b), c.car_id_byte).has_value(), c.stored);
        EXPECT_EQ(setup_in_use(image_of(b), c.car_id_byte).has_value(), c.stored);
    }
}

}  // namespace
}  // namespace pitwise
