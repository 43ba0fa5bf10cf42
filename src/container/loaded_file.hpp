// The record the loader hands to the report: one file's header and image.
#pragma once

#include <cstdint>

#include "container/byte_view.hpp"
#include "container/file_header.hpp"

namespace pitwise {

// GameVersion: the release in hundredths (100, 113, or any nonzero forced value).
using GameVersion = std::int32_t;

struct LoadedFile {
    const FileHeader* header = nullptr;
    const std::uint8_t* image = nullptr;
    std::int32_t image_length = 0;
    std::int32_t is_hotlap = 0;
    GameVersion version = 0;

    ByteView image_view() const {
        return ByteView(image, image_length > 0 ? static_cast<std::size_t>(image_length) : 0);
    }
};

}  // namespace pitwise
