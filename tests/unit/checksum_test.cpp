#include <gtest/gtest.h>

#include "container/checksum.hpp"

namespace pitwise {
namespace {

TEST(Checksum, SumsOfAbc) {
    const std::uint8_t abc[] = {'a', 'b', 'c'};
    std::uint16_t byte_sum = 0, rotating_sum = 0;
    checksum_update(abc, 3, byte_sum, rotating_sum);
    EXPECT_EQ(byte_sum, 0x0126);
    EXPECT_EQ(rotating_sum, 0x1BB3);
}

}  // namespace
}  // namespace pitwise
