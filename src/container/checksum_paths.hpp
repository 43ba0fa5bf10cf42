// The trailer's two sums over many bytes, by the fastest way the processor
// offers. Every way gives exactly what checksum_update (container/checksum.hpp)
// gives; they differ only in speed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "container/checksum.hpp"

namespace pitwise {

// The ways of taking the sums. The vector ways take the rotating sum many
// bytes a step, checking each step against the serial chain
// (container/checksum_paths.cpp says how).
enum class ChecksumPath {
    portable,  // the serial loop, a byte at a time: every build
    sse2,      // 64 bytes a step in 16-bit lanes: x86 builds
    avx2,      // 64 bytes a step: x86 builds other than Windows, on processors with AVX2
    avx512,    // 128 bytes a step: the same, on processors with AVX-512 BW and VBMI2
};
inline constexpr ChecksumPath kChecksumPaths[] = {ChecksumPath::portable, ChecksumPath::sse2, ChecksumPath::avx2,
                                                  ChecksumPath::avx512};

const char* checksum_path_name(ChecksumPath path);
// Whether this build has `path` and this processor can run it.
bool checksum_path_runs(ChecksumPath path);
// The fastest path that runs here.
ChecksumPath fastest_checksum_path();

// Advances both sums over the `count` bytes at `bytes`, as checksum_update
// does. `path` must be one that runs here; the second form takes the fastest.
void checksum_over(const std::uint8_t* bytes, std::size_t count, Checksum& sums, ChecksumPath path);
void checksum_over(const std::uint8_t* bytes, std::size_t count, Checksum& sums);

}  // namespace pitwise
