#include "image/car_block.hpp"

#include "image/version.hpp"

namespace pitwise {

std::uint32_t block_cars(int block) { return block_base(block) + kCarsOffset; }

CarRecord car_record(GameImage image, int block, std::uint32_t k) {
    return CarRecord{image.sub(car_record_offset(block, k), kCarRecordSize)};
}

std::optional<CarRecord> player_car(GameImage image, int block) {
    const std::int32_t ref = image.i32(block_base(block) + kPlayerCarRefOffset);
    if (ref <= 0) return std::nullopt;
    const std::uint32_t from_first = static_cast<std::uint32_t>(ref) - 4;
    if (static_cast<std::uint32_t>(ref) < 4 || from_first % kCarRecordSize != 0) return std::nullopt;
    const std::uint32_t k = from_first / kCarRecordSize;
    if (k >= kCarCount) return std::nullopt;
    return car_record(image, block, k);
}

std::uint32_t aids_enabled(GameImage image, int block) {
    return image.u16(block_base(block) + kAidsEnabledOffset);
}

namespace {

std::optional<CarRecord> first_marked_car(GameImage image, int block) {
    for (std::uint32_t k = 0; k < kCarCount; ++k) {
        CarRecord car = car_record(image, block, k);
        if (car_id_byte(car) & kPlayerMarks) return car;
    }
    return std::nullopt;
}

}  // namespace

PlayerCars resolve_player_cars(GameImage image) {
    PlayerCars cars;
    cars.block1 = player_car(image, 1);
    cars.block0 = player_car(image, 0);
    if (!cars.block0 && session_started(image)) {
        cars.found_by_search = true;
        if (!cars.block1) cars.block1 = first_marked_car(image, 1);
        cars.block0 = first_marked_car(image, 0);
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
