#include "image/setup_store.hpp"

namespace pitwise {

std::optional<SetupSlot> setup_slot(GameImage image, std::uint8_t car_id_byte) {
    const std::int32_t track = track_index(image);
    if (!setup_is_stored(car_id_byte, track)) return std::nullopt;
    const auto offset = static_cast<std::size_t>(setup_slot_offset(car_id_byte, track));
    if (!image.fits(offset, kSetupSlotSize)) return std::nullopt;
    return SetupSlot{image.sub(offset, kSetupSlotSize)};
}

int setup_index_in_use(const SetupSlot& slot) {
    return selected_setup(slot) & (two_setups_only(slot) != 0 ? 1 : 3);
}

std::optional<SetupInUse> setup_in_use(GameImage image, std::uint8_t car_id_byte) {
    const std::optional<SetupSlot> slot = setup_slot(image, car_id_byte);
    if (!slot) return std::nullopt;
    const auto record_offset =
        static_cast<std::size_t>(kSetupSlotHeadSize + kSetupRecordSize * setup_index_in_use(*slot));
    return SetupInUse{*slot, SetupRecord{slot->bytes.sub(record_offset, kSetupRecordSize)}};
}

}  // namespace pitwise
