// The straightforward decoder of the packed body: one item at a time, every
// back-reference copied byte by byte, every bound checked on every item.
//
// The benchmarks measure unpack_body against it and the unit tests compare
// with it: unpack_body must match it byte for byte and count for count (same
// counts, same kUnpackCorrupt and kUnpackTooLarge results, a back-reference
// cut after its first byte dropped, nothing written at or past the capacity).
#pragma once

#include <cstdint>

#include "container/unpack.hpp"

namespace pitwise::testing {

inline std::int32_t reference_unpack(const std::uint8_t* in, std::int32_t in_length, std::uint8_t* out,
                                     std::int32_t out_capacity) {
    if (in == nullptr || in_length <= 0) return 0;
    if (out_capacity < 0) out_capacity = 0;
    std::int32_t pos = 0;
    std::int64_t count = 0;
    while (pos < in_length) {
        unsigned flags = in[pos++];
        for (int item = 0; item < 8; ++item, flags >>= 1) {
            if (pos >= in_length) return static_cast<std::int32_t>(count);
            if (flags & 1) {
                if (in_length - pos < 2) return static_cast<std::int32_t>(count);
                const unsigned v = in[pos] | (in[pos + 1] << 8);
                pos += 2;
                const std::int64_t distance = (v & 0x1FFF) + 1;
                const std::int64_t length = (v >> 13) + 3;
                if (distance > count) return kUnpackCorrupt;
                if (out != nullptr) {
                    if (length > out_capacity - count) return kUnpackCorrupt;
                    for (std::int64_t i = 0; i < length; ++i) out[count + i] = out[count - distance + i];
                }
                count += length;
            } else {
                if (out != nullptr) {
                    if (count >= out_capacity) return kUnpackCorrupt;
                    out[count] = in[pos];
                }
                ++pos;
                ++count;
            }
            if (count > INT32_MAX) return kUnpackTooLarge;
        }
    }
    return static_cast<std::int32_t>(count);
}

}  // namespace pitwise::testing
