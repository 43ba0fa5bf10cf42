// Which release wrote an image, and where its release-dependent sections lie.
#pragma once

#include <cstdint>

#include "container/loaded_file.hpp"
#include "image/game_image.hpp"

namespace pitwise {

// Three image offsets per release: car block 0, car block 1, and the hotlap
// controller-log area.
struct VersionOffsets {
    std::uint32_t car_block[2];
    std::uint32_t hotlap_log;
};

inline constexpr VersionOffsets kOffsets100 = {{85900, 228648}, 276484};
inline constexpr VersionOffsets kOffsets113 = {{85900, 228824}, 276836};

// Where the 1.00 hotlap controller log starts: its two header words, then samples.
inline constexpr std::uint32_t kLogHead100 = 276484;
inline constexpr std::uint32_t kLogSamples100 = 276492;
// A 1.00 saved-game image has exactly this length.
inline constexpr std::int32_t kSavedGameLength100 = 328240;

// The release given with -z; 0 means: detect it from each file.
extern GameVersion forced_version;

// The table in force for the file being reported (1.13 until the first selection).
const VersionOffsets& selected_offsets();

// Decides the release of `file` (its image, length and is_hotlap filled in)
// and stores it in file.version. Always succeeds and returns 1.
int detect_version(LoadedFile& file, GameVersion forced);

// 100 selects the 1.00 table, every other version the 1.13 table.
void select_offsets(GameVersion version);

// Offset of car block n (0 or 1) under the selected table.
std::uint32_t block_base(int block);

// The shortest image the report can read, at each stage of the loader:
// enough for the hotlap flag; and, once the release is settled, enough for
// release detection of a hotlap or for the two car arrays.
inline constexpr std::int32_t kMinLengthForFlag = 82361;
inline constexpr std::int32_t kMinLengthForDetectedHotlap = 276492;
std::int32_t min_length_for_release(GameVersion version);

}  // namespace pitwise
