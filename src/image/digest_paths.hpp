// The image digest by the widest vectors the processor offers. Every way
// gives the same XXH3-128 bytes; they differ only in speed.
#pragma once

#include "pitwise/byte_view.hpp"
#include "pitwise/facts.hpp"

namespace pitwise {

enum class DigestPath {
    baseline,  // the build's own vectors (SSE2 on x86-64, else what the target has): every build
    avx2,      // x86-64 builds (on Windows, where the assembler writes unaligned vector moves), with AVX2
    avx512,    // the same, on processors with AVX-512F
};
inline constexpr DigestPath kDigestPaths[] = {DigestPath::baseline, DigestPath::avx2, DigestPath::avx512};

const char* digest_path_name(DigestPath path);
// Whether this build has `path` and this processor can run it.
bool digest_path_runs(DigestPath path);
// The digest of `image` by `path`, which must be one that runs here.
ImageDigest image_digest_by(ByteView image, DigestPath path);

}  // namespace pitwise
