// The layout of one image: its bytes, its release and kind, and the offset
// table of that release. A value that travels with the file.
#pragma once

#include "image/game_image.hpp"
#include "image/version.hpp"

namespace pitwise {

struct ImageLayout {
    GameImage image;
    GameVersion release = 0;
    bool release_forced = false;
    bool is_hotlap = false;
    VersionOffsets offsets = kOffsets113;

    // Offset of car block n (0 or 1).
    std::uint32_t block_base(int block) const { return offsets.car_block[block == 0 ? 0 : 1]; }
};

// The layout of an image whose release is settled.
inline ImageLayout make_layout(GameImage image, bool is_hotlap, GameVersion release, bool forced) {
    return ImageLayout{image, release, forced, is_hotlap, offsets_for(release)};
}

}  // namespace pitwise
