#include "image/image_digest.hpp"

#include "image/digest_kernel.hpp"
#include "image/digest_paths.hpp"

// PITWISE_DIGEST_WIDE: the build has the AVX2 and AVX-512 files (x86-64;
// on Windows only where the assembler writes vector moves in their
// unaligned form, as its compiler does not align the stack for the spills
// of wide vectors: src/CMakeLists.txt).
#ifndef PITWISE_DIGEST_WIDE
#define PITWISE_DIGEST_WIDE 0
#endif

namespace pitwise {

const char* digest_path_name(DigestPath path) {
    switch (path) {
        case DigestPath::baseline: return "baseline";
        case DigestPath::avx2: return "avx2";
        case DigestPath::avx512: return "avx512";
    }
    return "?";
}

bool digest_path_runs(DigestPath path) {
    switch (path) {
        case DigestPath::baseline: return true;
        case DigestPath::avx2:
        case DigestPath::avx512:
#if PITWISE_DIGEST_WIDE
            __builtin_cpu_init();
            return path == DigestPath::avx2 ? __builtin_cpu_supports("avx2") : __builtin_cpu_supports("avx512f");
#else
            return false;
#endif
    }
    return false;
}

ImageDigest image_digest_by(ByteView image, DigestPath path) {
    ImageDigest digest;
    static_assert(sizeof(XXH128_canonical_t) == sizeof digest);
    switch (path) {
#if PITWISE_DIGEST_WIDE
        case DigestPath::avx512: image_digest_avx512(image.data(), image.size(), digest.data()); break;
        case DigestPath::avx2: image_digest_avx2(image.data(), image.size(), digest.data()); break;
#else
        case DigestPath::avx512:
        case DigestPath::avx2:
#endif
        case DigestPath::baseline: digest_kernel(image.data(), image.size(), digest.data()); break;
    }
    return digest;
}

ImageDigest image_digest(ByteView image) {
    for (const DigestPath path : {DigestPath::avx512, DigestPath::avx2}) {
        if (digest_path_runs(path)) return image_digest_by(image, path);
    }
    return image_digest_by(image, DigestPath::baseline);
}

}  // namespace pitwise
