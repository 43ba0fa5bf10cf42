#include "container/checksum.hpp"

namespace pitwise {

void checksum_update(const std::uint8_t* bytes, std::int64_t count, std::uint16_t& byte_sum,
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

}  // namespace pitwise
