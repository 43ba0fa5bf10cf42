// The two 16-bit running sums of a GP3 data file's trailer.
#pragma once

#include <cstdint>

namespace pitwise {

// Advances both sums over `count` bytes; a count of 0 or less changes nothing.
// byte_sum adds each byte; rotating_sum is rotated left by 3 within 16 bits
// before each byte is added. Inline: the unpacker calls it once per group.
inline void checksum_update(const std::uint8_t* bytes, std::int64_t count, std::uint16_t& byte_sum,
                            std::uint16_t& rotating_sum) {
    std::uint16_t sum = byte_sum;
    std::uint16_t rotating = rotating_sum;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::uint8_t b = bytes[i];
        sum = static_cast<std::uint16_t>(sum + b);
        rotating = static_cast<std::uint16_t>(((rotating << 3) | (rotating >> 13)) + b);
    }
    byte_sum = sum;
    rotating_sum = rotating;
}

// Both sums, starting at 0, as the trailer holds them.
struct Checksum {
    std::uint16_t byte_sum = 0;
    std::uint16_t rotating_sum = 0;
};

}  // namespace pitwise
