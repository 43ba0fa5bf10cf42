// The layout of one image: its bytes, its release and kind, and the offset
// table of that release. A value that travels with the file.
#pragma once

#include "image/game_image.hpp"
#include "image/release_detection.hpp"

namespace pitwise {

struct ImageLayout {
    GameImage image;
    GameRelease release = 0;
    bool release_forced = false;
    bool is_hotlap = false;
    ReleaseOffsets offsets = kOffsets113;

    // Offset of car block n (0 or 1).
    std::uint32_t block_base(int block) const { return offsets.car_block[block == 0 ? 0 : 1]; }
};

// The layout of an image whose release is settled.
inline ImageLayout make_layout(GameImage image, bool is_hotlap, GameRelease release, bool forced) {
    return ImageLayout{image, release, forced, is_hotlap, offsets_for(release)};
}

}  // namespace pitwise
