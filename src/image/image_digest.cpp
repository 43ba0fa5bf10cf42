#include "image/image_digest.hpp"

// xxHash as a header-only library: nothing to link, on any target.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstring>

namespace pitwise {

ImageDigest image_digest(ByteView image) {
    const XXH128_hash_t hash = XXH3_128bits(image.data(), image.size());
    XXH128_canonical_t canonical;  // big-endian, the high 64 bits first
    XXH128_canonicalFromHash(&canonical, hash);
    ImageDigest digest;
    static_assert(sizeof canonical.digest == digest.size());
    std::memcpy(digest.data(), canonical.digest, digest.size());
    return digest;
}

}  // namespace pitwise
