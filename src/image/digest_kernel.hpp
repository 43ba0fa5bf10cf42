// One XXH3-128 digest into its canonical 16 bytes (big-endian, the high 64
// bits first), for each file that compiles it with vectors of its own
// width (image/digest_paths.hpp). xxHash is included as a header-only
// library, all of it static. Nothing else is included here: a file built
// for wider vectors than the processor may have must define no inline
// function that the linker could pick for the rest of the program.
#pragma once

#define XXH_INLINE_ALL
#include <string.h>
#include <xxhash.h>

namespace pitwise {

void image_digest_avx2(const unsigned char* data, size_t size, unsigned char* digest);
void image_digest_avx512(const unsigned char* data, size_t size, unsigned char* digest);

static inline void digest_kernel(const unsigned char* data, size_t size, unsigned char* digest) {
    const XXH128_hash_t hash = XXH3_128bits(data, size);
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, hash);
    memcpy(digest, canonical.digest, sizeof canonical.digest);
}

}  // namespace pitwise
