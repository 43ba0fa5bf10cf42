#include "image/car_block.hpp"

namespace pitwise {

CarRecord car_record(const ImageLayout& layout, int block, std::uint32_t k) {
    return CarRecord{layout.image.sub(car_record_offset(layout, block, k), kCarRecordSize)};
}

std::optional<CarRecord> player_car(const ImageLayout& layout, int block) {
    const std::int32_t ref = layout.image.i32(layout.block_base(block) + kPlayerCarRefOffset);
    if (ref <= 0) return std::nullopt;
    const std::uint32_t from_first = static_cast<std::uint32_t>(ref) - 4;
    if (static_cast<std::uint32_t>(ref) < 4 || from_first % kCarRecordSize != 0) return std::nullopt;
    const std::uint32_t k = from_first / kCarRecordSize;
    if (k >= kCarCount) return std::nullopt;
    return car_record(layout, block, k);
}

std::uint32_t aids_enabled(const ImageLayout& layout, int block) {
    return layout.image.u16(layout.block_base(block) + kAidsEnabledOffset);
}

namespace {

std::optional<CarRecord> first_marked_car(const ImageLayout& layout, int block) {
    for (std::uint32_t k = 0; k < kCarCount; ++k) {
        CarRecord car = car_record(layout, block, k);
        if (car_id_byte(car) & kPlayerMarks) return car;
    }
    return std::nullopt;
}

}  // namespace

PlayerCars resolve_player_cars(const ImageLayout& layout) {
    PlayerCars cars;
    cars.block1 = player_car(layout, 1);
    cars.block0 = player_car(layout, 0);
    if (!cars.block0 && session_started(layout.image)) {
        cars.found_by_search = true;
        if (!cars.block1) cars.block1 = first_marked_car(layout, 1);
        cars.block0 = first_marked_car(layout, 0);
    }
    return cars;
}

int order_position(ByteView order, std::uint8_t car_id_byte) {
    for (std::size_t i = 0; i < kOrderLength && i < order.size(); ++i) {
        if (order.u8(i) == car_id_byte) return static_cast<int>(i);
    }
    return -1;
}

std::uint8_t team_index(std::uint8_t car_id_byte) {
    const int id = static_cast<int>(car_id_of(car_id_byte));
    return static_cast<std::uint8_t>((id - 1) / 2);
}

std::uint32_t car_number(GameImage image, std::uint8_t car_id_byte) {
    return image.u8(offsets::kCarNumbers + car_id_of(car_id_byte));
}

std::string_view driver_name(GameImage image, std::uint8_t car_id_byte) {
    return image.text(offsets::kDriverNames + kDriverNameWidth * car_id_of(car_id_byte),
                      kDriverNameWidth);
}

std::string_view team_name(GameImage image, std::uint8_t team) {
    return image.text(offsets::kTeamNames + kTeamNameWidth * team, kTeamNameWidth);
}

std::string_view engine_name(GameImage image, std::uint8_t team) {
    return image.text(offsets::kEngineNames + kTeamNameWidth * team, kTeamNameWidth);
}

}  // namespace pitwise
