// Which release wrote an image, and where its release-dependent sections lie.
#pragma once

#include <cstdint>

#include "image/game_image.hpp"

namespace pitwise {

// The release in hundredths (100, 113, or any nonzero value given with -z).
using GameRelease = std::int32_t;

// Image offsets that differ between the releases: the two car blocks and the
// hotlap controller log (its two header words, then its samples), and where a
// saved game's fixed run of log samples starts.
struct ReleaseOffsets {
    std::uint32_t car_block[2];
    std::uint32_t hotlap_log;
    std::uint32_t saved_game_log;
};

inline constexpr ReleaseOffsets kOffsets100 = {{85900, 228648}, 276484, 324320};
inline constexpr ReleaseOffsets kOffsets113 = {{85900, 228824}, 276836, 324848};

// 100 has the 1.00 table, every other release the 1.13 table.
constexpr const ReleaseOffsets& offsets_for(GameRelease release) {
    return release == 100 ? kOffsets100 : kOffsets113;
}

// Where a hotlap log's samples start: after its two u32 header words.
constexpr std::uint32_t hotlap_log_samples(const ReleaseOffsets& offsets) { return offsets.hotlap_log + 8; }

// The controller log's samples: 7 bytes each; a saved game holds a fixed run of 560.
inline constexpr std::uint32_t kControllerSampleSize = 7;
inline constexpr std::uint32_t kSavedGameSampleCount = 560;

// A 1.00 saved-game image has exactly this length (328240): its log samples end it.
inline constexpr std::int32_t kSavedGameLength100 =
    static_cast<std::int32_t>(kOffsets100.saved_game_log + kSavedGameSampleCount * kControllerSampleSize);

// The release of an image: the forced one when given (not 0); a saved game
// is 1.00 when its image has the 1.00 length; a hotlap is 1.00 when its
// image ends right after the samples its 1.00 log header counts (both
// differences wrap). The caller has made sure a hotlap's image holds the
// 1.00 log header when no release is forced.
GameRelease detect_release(GameImage image, bool is_hotlap, GameRelease forced);

// The shortest image the report can read, at each stage: enough for the
// hotlap flag; enough for release detection of a hotlap; and, once the
// release is settled, enough for the two car arrays.
inline constexpr std::int32_t kMinLengthForFlag = static_cast<std::int32_t>(offsets::kHotlapFlag + 1);
inline constexpr std::int32_t kMinLengthForDetectedHotlap =
    static_cast<std::int32_t>(hotlap_log_samples(kOffsets100));
std::int32_t min_length_for_release(GameRelease release);

}  // namespace pitwise
