#include "image/version.hpp"

#include "image/car_block.hpp"

namespace pitwise {
namespace {

const VersionOffsets* g_selected = &kOffsets113;

}  // namespace

GameVersion forced_version = 0;

const VersionOffsets& selected_offsets() { return *g_selected; }

int detect_version(LoadedFile& file, GameVersion forced) {
    if (forced != 0) {
        file.version = forced;
        return 1;
    }
    if (!file.is_hotlap) {
        file.version = file.image_length == kSavedGameLength100 ? 100 : 113;
        return 1;
    }
    // A 1.00 hotlap image ends right after its controller samples, which
    // take log_end - log_begin bytes from 276492 on. Both differences wrap.
    const GameImage image = file.image_view();
    const std::uint32_t log_begin = image.u32(kLogHead100);
    const std::uint32_t log_end = image.u32(kLogHead100 + 4);
    const std::uint32_t samples = log_end - log_begin;
    const std::uint32_t tail = static_cast<std::uint32_t>(file.image_length) - kLogSamples100;
    file.version = samples == tail ? 100 : 113;
    return 1;
}

void select_offsets(GameVersion version) {
    g_selected = version == 100 ? &kOffsets100 : &kOffsets113;
}

std::uint32_t block_base(int block) { return selected_offsets().car_block[block == 0 ? 0 : 1]; }

std::int32_t min_length_for_release(GameVersion version) {
    const VersionOffsets& table = version == 100 ? kOffsets100 : kOffsets113;
    return static_cast<std::int32_t>(table.car_block[1] + kCarsOffset + kCarCount * kCarRecordSize);
}

}  // namespace pitwise
