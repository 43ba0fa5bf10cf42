// The unpacked body of a hotlap or saved game, and its global fields.
//
// All numbers are little-endian and fields are not aligned to their size.
// The global fields lie at the same offsets in both game releases.
#pragma once

#include <cstdint>

#include "pitwise/byte_view.hpp"

namespace pitwise {

using GameImage = ByteView;

namespace offsets {
inline constexpr std::size_t kTrackIndex = 4;
inline constexpr std::size_t kRaceType = 8;
inline constexpr std::size_t kLevel = 14;
inline constexpr std::size_t kLevelVariant = 16;
inline constexpr std::size_t kRaceDistancePercent = 18;
inline constexpr std::size_t kWeatherCustom = 36;
inline constexpr std::size_t kRainProbability = 37;
inline constexpr std::size_t kFrameRateDivisor = 40;
inline constexpr std::size_t kCarNumbers = 81345;      // u8 per car id
inline constexpr std::size_t kDriverNames = 81520;     // 24-byte text per car id
inline constexpr std::size_t kTeamNames = 82072;       // 13-byte text per team
inline constexpr std::size_t kEngineNames = 82215;     // 13-byte text per team
inline constexpr std::size_t kHotlapFlag = 82360;
inline constexpr std::size_t kRaceLapsTotal = 82382;
inline constexpr std::size_t kRaceLapsDone = 82388;
inline constexpr std::size_t kSessionTimeLeft = 82390;
inline constexpr std::size_t kSessionMinutes = 82392;
inline constexpr std::size_t kSessionMode = 82400;
inline constexpr std::size_t kSessionStarted = 82405;
inline constexpr std::size_t kFastestLapOrder = 82888;  // u8[22] car_id bytes
inline constexpr std::size_t kQualifyingTimes = 83214;  // u32 per car id
inline constexpr std::size_t kGridOrder = 83504;        // u8[22] car_id bytes
inline constexpr std::size_t kRaceTimes = 83522;        // u32 per car id
inline constexpr std::size_t kAidsAvailable = 133734;
}  // namespace offsets

inline constexpr std::size_t kDriverNameWidth = 24;
inline constexpr std::size_t kTeamNameWidth = 13;
inline constexpr std::size_t kOrderLength = 22;

// Session-mode codes.
inline constexpr std::uint8_t kSessionUnlimitedPractice = 0x00;
inline constexpr std::uint8_t kSessionRace = 0x80;

inline constexpr std::uint32_t car_id_of(std::uint8_t car_id_byte) { return car_id_byte & 0x3Fu; }

inline std::int32_t track_index(GameImage image) { return image.i32(offsets::kTrackIndex); }
inline std::int32_t race_type(GameImage image) { return image.i32(offsets::kRaceType); }
inline std::uint32_t level(GameImage image) { return image.u16(offsets::kLevel); }
inline std::uint32_t level_variant(GameImage image) { return image.u16(offsets::kLevelVariant); }
inline std::uint32_t race_distance_percent(GameImage image) {
    return image.u16(offsets::kRaceDistancePercent);
}
inline int weather_custom(GameImage image) { return image.u8(offsets::kWeatherCustom) != 0; }
inline std::uint32_t rain_probability(GameImage image) { return image.u8(offsets::kRainProbability); }
inline std::uint32_t frame_rate_divisor(GameImage image) {
    return image.u32(offsets::kFrameRateDivisor);
}
// Frames per second; a divisor of 0 gives positive infinity.
inline double frame_rate(GameImage image) {
    return 256.0 / static_cast<double>(frame_rate_divisor(image));
}
inline int hotlap_flag(GameImage image) { return image.u8(offsets::kHotlapFlag) != 0; }
inline std::uint32_t race_laps_total(GameImage image) { return image.u16(offsets::kRaceLapsTotal); }
inline std::uint32_t race_laps_done(GameImage image) { return image.u16(offsets::kRaceLapsDone); }
inline std::uint32_t session_time_left(GameImage image) {
    return image.u16(offsets::kSessionTimeLeft);
}
inline std::uint32_t session_minutes(GameImage image) { return image.u16(offsets::kSessionMinutes); }
inline std::uint8_t session_mode(GameImage image) { return image.u8(offsets::kSessionMode); }
inline int session_started(GameImage image) { return image.u8(offsets::kSessionStarted) != 0; }
inline ByteView fastest_lap_order(GameImage image) {
    return image.sub(offsets::kFastestLapOrder, kOrderLength);
}
inline ByteView grid_order(GameImage image) { return image.sub(offsets::kGridOrder, kOrderLength); }
inline std::uint32_t qualifying_time(GameImage image, std::uint8_t car_id_byte) {
    return image.u32(offsets::kQualifyingTimes + 4 * car_id_of(car_id_byte));
}
inline std::uint32_t race_time(GameImage image, std::uint8_t car_id_byte) {
    return image.u32(offsets::kRaceTimes + 4 * car_id_of(car_id_byte));
}
inline std::uint32_t aids_available(GameImage image) { return image.u16(offsets::kAidsAvailable); }

}  // namespace pitwise
