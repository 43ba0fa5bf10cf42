// The two car blocks of an image and the 932-byte record of one car.
//
// Block n starts at block_base(n): player_car_ref (i32) at 8, aids_enabled
// (u16) at 156, and the 22 car records from 10732 on. A player_car_ref of
// 4 + 932 * k designates record k; 0 designates none.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "pitwise/facts.hpp"
#include "image/image_layout.hpp"

namespace pitwise {

inline constexpr std::uint32_t kPlayerCarRefOffset = 8;
inline constexpr std::uint32_t kAidsEnabledOffset = 156;
inline constexpr std::uint32_t kCarsOffset = 10732;
inline constexpr std::uint32_t kCarRecordSize = 932;
inline constexpr std::uint32_t kCarCount = 22;
inline constexpr std::uint8_t kPlayerMarks = 0xC0;

// One car's record: a view of exactly its 932 bytes.
struct CarRecord {
    ByteView bytes;
};


namespace car_offsets {
inline constexpr std::size_t kLapTimesA = 32;
inline constexpr std::size_t kFastestLapTimes = 44;
inline constexpr std::size_t kFuelX64 = 96;
inline constexpr std::size_t kLapCounter = 112;
inline constexpr std::size_t kAssistFlags = 120;
inline constexpr std::size_t kCarId = 124;
inline constexpr std::size_t kTyreCompound = 127;
inline constexpr std::size_t kWeightLb = 178;
inline constexpr std::size_t kControllerModes = 230;
inline constexpr std::size_t kPowerRaw = 246;
inline constexpr std::size_t kPitstopsDone = 310;
inline constexpr std::size_t kShPercentage = 376;
inline constexpr std::size_t kLszSteering = 378;
inline constexpr std::size_t kLszThrottle = 379;
inline constexpr std::size_t kMaxLockRaw = 464;
inline constexpr std::size_t kRwcsPercent = 465;
inline constexpr std::size_t kLszBrake = 466;
inline constexpr std::size_t kLszClutch = 467;
inline constexpr std::size_t kRacePositionX2 = 925;
}  // namespace car_offsets

// Split 1, split 2 and the lap, in that order. A split 1 of 0 means the lap
// has no splits to show.
inline LapTimes read_lap_times(const CarRecord& car, std::size_t offset) {
    LapTimes times;
    times.lap = car.bytes.u32(offset + 8);
    const std::uint32_t split1 = car.bytes.u32(offset);
    if (split1 != 0) times.splits = Splits{split1, car.bytes.u32(offset + 4)};
    return times;
}
inline LapTimes lap_times_a(const CarRecord& car) {
    return read_lap_times(car, car_offsets::kLapTimesA);
}
inline LapTimes fastest_lap_times(const CarRecord& car) {
    return read_lap_times(car, car_offsets::kFastestLapTimes);
}
inline std::uint32_t fuel_x64(const CarRecord& car) { return car.bytes.u16(car_offsets::kFuelX64); }
inline std::uint32_t lap_counter(const CarRecord& car) { return car.bytes.u8(car_offsets::kLapCounter); }
inline std::uint8_t assist_flags(const CarRecord& car) { return car.bytes.u8(car_offsets::kAssistFlags); }
inline std::uint8_t car_id_byte(const CarRecord& car) { return car.bytes.u8(car_offsets::kCarId); }
inline std::uint8_t tyre_compound(const CarRecord& car) {
    return car.bytes.u8(car_offsets::kTyreCompound);
}
inline std::uint32_t weight_lb(const CarRecord& car) { return car.bytes.u16(car_offsets::kWeightLb); }
inline std::uint8_t controller_modes(const CarRecord& car) {
    return car.bytes.u8(car_offsets::kControllerModes);
}
inline std::uint32_t power_raw(const CarRecord& car) { return car.bytes.u16(car_offsets::kPowerRaw); }
inline std::uint32_t pitstops_done(const CarRecord& car) {
    return car.bytes.u8(car_offsets::kPitstopsDone);
}
inline std::uint32_t sh_percentage(const CarRecord& car) {
    return car.bytes.u8(car_offsets::kShPercentage);
}
inline std::uint32_t max_lock_raw(const CarRecord& car) { return car.bytes.u8(car_offsets::kMaxLockRaw); }
inline std::uint32_t rwcs_percent(const CarRecord& car) {
    return car.bytes.u8(car_offsets::kRwcsPercent);
}
inline std::uint32_t race_position_x2(const CarRecord& car) {
    return car.bytes.u8(car_offsets::kRacePositionX2);
}

// Offset of record 0 of block n.
inline std::uint32_t block_cars(const ImageLayout& layout, int block) {
    return layout.block_base(block) + kCarsOffset;
}

// Offset of record k (0..21) of block n.
inline std::uint32_t car_record_offset(const ImageLayout& layout, int block, std::uint32_t k) {
    return block_cars(layout, block) + kCarRecordSize * k;
}

CarRecord car_record(const ImageLayout& layout, int block, std::uint32_t k);

// The record designated by block n's player_car_ref, or none. A reference
// that is not 4 + 932 * k for a k of 0..21 designates none.
std::optional<CarRecord> player_car(const ImageLayout& layout, int block);

std::uint32_t aids_enabled(const ImageLayout& layout, int block);

struct PlayerCars {
    std::optional<CarRecord> block0;
    std::optional<CarRecord> block1;
    bool found_by_search = false;
};

// The player's record in each block. When block 0 designates none and the
// session has started, the blocks with no designated car are searched for
// the first record that carries a player mark.
PlayerCars resolve_player_cars(const ImageLayout& layout);

// Index 0..21 of the first entry of a 22-entry order array equal to the
// whole car_id byte, or -1.
int order_position(ByteView order, std::uint8_t car_id_byte);

// ((car id) - 1) / 2, truncated toward zero, then to 8 bits.
std::uint8_t team_index(std::uint8_t car_id_byte);

std::uint32_t car_number(GameImage image, std::uint8_t car_id_byte);
std::string_view driver_name(GameImage image, std::uint8_t car_id_byte);
std::string_view team_name(GameImage image, std::uint8_t team);
std::string_view engine_name(GameImage image, std::uint8_t team);

}  // namespace pitwise
