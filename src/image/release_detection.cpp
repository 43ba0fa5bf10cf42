#include "image/release_detection.hpp"

#include "image/car_block.hpp"

namespace pitwise {

GameRelease detect_release(GameImage image, bool is_hotlap, GameRelease forced) {
    if (forced != 0) return forced;
    const auto length = static_cast<std::uint32_t>(image.size());
    if (!is_hotlap) return length == static_cast<std::uint32_t>(kSavedGameLength100) ? 100 : 113;
    const std::uint32_t log_begin = image.u32(kOffsets100.hotlap_log);
    const std::uint32_t log_end = image.u32(kOffsets100.hotlap_log + 4);
    const std::uint32_t samples = log_end - log_begin;
    const std::uint32_t tail = length - hotlap_log_samples(kOffsets100);
    return samples == tail ? 100 : 113;
}

std::int32_t min_length_for_release(GameRelease release) {
    const ReleaseOffsets& table = offsets_for(release);
    return static_cast<std::int32_t>(table.car_block[1] + kCarsOffset + kCarCount * kCarRecordSize);
}

}  // namespace pitwise
