// The digest with AVX-512 vectors: built with -mavx512f, called only where
// the processor has AVX-512F (image/image_digest.cpp).
// GCC 12's AVX-512 intrinsics start their results from a deliberately
// undefined value, which it then reports as used uninitialized.
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "image/digest_kernel.hpp"

namespace pitwise {

void image_digest_avx512(const unsigned char* data, size_t size, unsigned char* digest) {
    digest_kernel(data, size, digest);
}

}  // namespace pitwise
