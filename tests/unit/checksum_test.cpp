#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "container/checksum.hpp"
#include "support/gp3_builder.hpp"

namespace pitwise {
namespace {

TEST(Checksum, SumsOfAbc) {
    const std::uint8_t abc[] = {'a', 'b', 'c'};
    std::uint16_t byte_sum = 0, rotating_sum = 0;
    checksum_update(abc, 3, byte_sum, rotating_sum);
    EXPECT_EQ(byte_sum, 0x0126);
    EXPECT_EQ(rotating_sum, 0x1BB3);
}

// Running values that do not start at 0, so the rotation carries bits from
// the top of the 16-bit word round to the bottom and the additions wrap.
struct SumCase {
    const char* name;
    std::uint16_t byte_sum, rotating_sum;  // before
    std::vector<std::uint8_t> bytes;
    std::uint16_t expected_byte_sum, expected_rotating_sum;
};

const SumCase kSumCases[] = {
    // 0x8001 rotated left by 3 is 0x000C: the top bit comes round to bit 2.
    {"top bit rotates round", 0x0010, 0x8001, {0x02}, 0x0012, 0x000E},
    // 0x1FFF rotated is 0xFFF8; adding 0x10 wraps to 0x0008. 0xFFF0 + 0x10 wraps to 0.
    {"both sums wrap", 0xFFF0, 0x1FFF, {0x10}, 0x0000, 0x0008},
    // Two bytes: 0x0001 -> 0x0008 + 0xFF = 0x0107 -> 0x0838 + 0x01 = 0x0839.
    {"rotation before each byte", 0x0000, 0x0001, {0xFF, 0x01}, 0x0100, 0x0839},
    {"no bytes", 0x1234, 0xABCD, {}, 0x1234, 0xABCD},
    {"zero bytes keep zero sums", 0x0000, 0x0000, std::vector<std::uint8_t>(36, 0), 0x0000, 0x0000},
};

TEST(Checksum, AdvancesFromTheCallersValues) {
    for (const SumCase& c : kSumCases) {
        SCOPED_TRACE(c.name);
        std::uint16_t byte_sum = c.byte_sum, rotating_sum = c.rotating_sum;
        checksum_update(c.bytes.data(), static_cast<std::int64_t>(c.bytes.size()), byte_sum, rotating_sum);
        EXPECT_EQ(byte_sum, c.expected_byte_sum);
        EXPECT_EQ(rotating_sum, c.expected_rotating_sum);
    }
}

TEST(Checksum, CountOfZeroOrLessChangesNothing) {
    const std::uint8_t bytes[] = {1, 2, 3};
    for (const std::int64_t count : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{-1000}}) {
        std::uint16_t byte_sum = 0x1234, rotating_sum = 0xABCD;
        checksum_update(bytes, count, byte_sum, rotating_sum);
        EXPECT_EQ(byte_sum, 0x1234) << count;
        EXPECT_EQ(rotating_sum, 0xABCD) << count;
    }
}

// The container runs the sums over the header, then over the body: split calls
// must give what one call over the joined bytes gives, and what the test-file
// builder writes into a correct trailer.
TEST(Checksum, SplitRunsEqualOneRunAndTheBuildersTrailer) {
    const testing::Bytes image = testing::realistic_hotlap(testing::Release::v113).bytes();
    const testing::Bytes file = testing::make_file(testing::kKindHotlap, image);
    const std::size_t body_end = file.size() - 4;
    std::uint16_t byte_sum = 0, rotating_sum = 0;
    checksum_update(file.data(), 32, byte_sum, rotating_sum);
    checksum_update(file.data() + 32, static_cast<std::int64_t>(body_end - 32), byte_sum, rotating_sum);
    EXPECT_EQ(byte_sum, file[body_end] | file[body_end + 1] << 8);
    EXPECT_EQ(rotating_sum, file[body_end + 2] | file[body_end + 3] << 8);
}

}  // namespace
}  // namespace pitwise
