// The two 16-bit running sums of a GP3 data file's trailer.
#pragma once

#include <cstdint>

namespace pitwise {

// Advances both sums over `count` bytes; a count of 0 or less changes nothing.
// byte_sum adds each byte; rotating_sum is rotated left by 3 within 16 bits
// before each byte is added.
void checksum_update(const std::uint8_t* bytes, std::int64_t count, std::uint16_t& byte_sum,
                     std::uint16_t& rotating_sum);

}  // namespace pitwise
