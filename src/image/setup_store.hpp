// The store of car setups: per car id (1..22) an area of 3652 bytes from
// offset 588 on, holding one 228-byte slot per track (0..15). A slot is a
// 4-byte head followed by four 56-byte setup records.
#pragma once

#include <cstdint>
#include <optional>

#include "image/game_image.hpp"

namespace pitwise {

inline constexpr std::int64_t kSetupStoreStart = 588;
inline constexpr std::int64_t kSetupAreaSize = 3652;
inline constexpr std::int64_t kSetupSlotSize = 228;
inline constexpr std::int64_t kSetupRecordSize = 56;
inline constexpr std::int64_t kSetupSlotHeadSize = 4;
inline constexpr int kSetupTrackCount = 16;
inline constexpr int kSetupCarIdCount = 22;

struct SetupSlot {
    ByteView bytes;  // 228 bytes
};
struct SetupRecord {
    ByteView bytes;  // 56 bytes
};

inline std::uint8_t selected_setup(const SetupSlot& s) { return s.bytes.u8(0); }
inline std::uint8_t auto_pit(const SetupSlot& s) { return s.bytes.u8(1); }
inline std::uint8_t two_setups_only(const SetupSlot& s) { return s.bytes.u8(2); }

namespace setup_offsets {
inline constexpr std::size_t kLeadingPair = 0;
inline constexpr std::size_t kRowOfSix = 2;
inline constexpr std::size_t kRearFrontBalance = 9;
inline constexpr std::size_t kPitStopCount = 10;
inline constexpr std::size_t kPitStopPercent = 12;
inline constexpr std::size_t kWheelTable = 16;  // 7 rows of 4 bytes, one per wheel
inline constexpr std::size_t kArbRearIndex = 44;
inline constexpr std::size_t kArbFrontIndex = 46;
inline constexpr std::size_t kLmhSetting = 48;
inline constexpr std::size_t kTyreType = 50;
inline constexpr std::size_t kAutoPitStopCount = 51;
inline constexpr std::size_t kAutoPitStopPercent = 52;
}  // namespace setup_offsets

inline constexpr int kStopRoom = 4;  // each strategy holds four stop percentages

inline std::uint8_t wheel_value(const SetupRecord& r, int row, int wheel) {
    return r.bytes.u8(setup_offsets::kWheelTable + 4 * static_cast<std::size_t>(row) +
                      static_cast<std::size_t>(wheel));
}

// Offset of the slot of a car id (low six bits of the byte) at a track;
// the formula is applied as it stands, so it can lie outside the image.
constexpr std::int64_t setup_slot_offset(std::uint8_t car_id_byte, std::int32_t track) {
    return kSetupStoreStart + kSetupAreaSize * (static_cast<std::int64_t>(car_id_byte & 0x3F) - 1) +
           kSetupSlotSize * track;
}

// True when the store holds a slot for this car id and track: ids 1..22, tracks 0..15.
constexpr bool setup_is_stored(std::uint8_t car_id_byte, std::int32_t track) {
    const int id = car_id_byte & 0x3F;
    return id >= 1 && id <= kSetupCarIdCount && track >= 0 && track < kSetupTrackCount;
}

// The slot of this car at the image's track, or none when the store has no
// slot for them or the slot does not lie inside the image.
std::optional<SetupSlot> setup_slot(GameImage image, std::uint8_t car_id_byte);

// Index of the record in use: selected_setup & 1 when two_setups_only is
// set, else selected_setup & 3.
int setup_index_in_use(const SetupSlot& slot);

struct SetupInUse {
    SetupSlot slot;
    SetupRecord record;
};
std::optional<SetupInUse> setup_in_use(GameImage image, std::uint8_t car_id_byte);

}  // namespace pitwise
