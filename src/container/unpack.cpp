#include "container/unpack.hpp"

#include <cstdint>

namespace pitwise {
namespace {

std::int32_t size_stream(const std::uint8_t* in, std::int32_t in_length) {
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
                if (distance > count) return kUnpackCorrupt;
                count += (v >> 13) + 3;
                if (count > INT32_MAX) return kUnpackTooLarge;
            } else {
                ++pos;
                ++count;
                if (count > INT32_MAX) return kUnpackTooLarge;
            }
        }
    }
    return static_cast<std::int32_t>(count);
}

std::int32_t decode_stream(const std::uint8_t* in, std::int32_t in_length, std::uint8_t* out,
                           std::int32_t out_capacity) {
    std::int32_t pos = 0;
    std::int32_t written = 0;
    while (pos < in_length) {
        unsigned flags = in[pos++];
        for (int item = 0; item < 8; ++item, flags >>= 1) {
            if (pos >= in_length) return written;
            if (flags & 1) {
                if (in_length - pos < 2) return written;
                const unsigned v = in[pos] | (in[pos + 1] << 8);
                pos += 2;
                const std::int32_t distance = static_cast<std::int32_t>(v & 0x1FFF) + 1;
                const std::int32_t length = static_cast<std::int32_t>(v >> 13) + 3;
                if (distance > written) return kUnpackCorrupt;
                if (length > out_capacity - written) return kUnpackCorrupt;
                std::uint8_t* dst = out + written;
                const std::uint8_t* src = dst - distance;
                for (std::int32_t i = 0; i < length; ++i) dst[i] = src[i];
                written += length;
            } else {
                if (written >= out_capacity) return kUnpackCorrupt;
                out[written++] = in[pos++];
            }
        }
    }
    return written;
}

}  // namespace

std::int32_t unpack_body(const std::uint8_t* input, std::int32_t input_length,
                         std::uint8_t* output, std::int32_t output_capacity) {
    if (input == nullptr || input_length <= 0) return 0;
    if (output == nullptr) return size_stream(input, input_length);
    if (output_capacity < 0) output_capacity = 0;
    return decode_stream(input, input_length, output, output_capacity);
}

}  // namespace pitwise
