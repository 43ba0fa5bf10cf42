// The digest with AVX2 vectors: built with -mavx2, called only where the
// processor has AVX2 (image/image_digest.cpp).
#include "image/digest_kernel.hpp"

namespace pitwise {

void image_digest_avx2(const unsigned char* data, size_t size, unsigned char* digest) {
    digest_kernel(data, size, digest);
}

}  // namespace pitwise
