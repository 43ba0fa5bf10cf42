// The unpacker on streams shaped like the images the game fills: runs of
// groups of eight repeats (distance 1), groups of eight literals, and mixed
// groups whose back-references are mostly far but now and then repeats or
// at distances 2 to 9. And the summed pass's rotating sum, which it takes
// eight bytes at a time, against checksum_update on the inputs where that
// shortcut fails: carries out of the sum's 16 bits, and the sum passing
// through 0 or 0xFFFF (the same value modulo 65535) where a step begins.
// Each decoding is compared with the straightforward decoder, count for
// count and byte for byte, with canary bytes after every output.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "container/checksum.hpp"
#include "container/unpack.hpp"
#include "support/gp3_builder.hpp"
#include "support/packed_stream.hpp"
#include "support/reference_unpack.hpp"

namespace pitwise {
namespace {

using testing::Bytes;
using testing::PackedStream;

constexpr std::size_t kCanaryLength = 96;
constexpr std::uint8_t kCanary = 0xA5;

Checksum sums_of(const Bytes& input, Checksum start = {}) {
    checksum_update(input.data(), static_cast<std::int64_t>(input.size()), start.byte_sum, start.rotating_sum);
    return start;
}

// Both decoding passes at `capacity` against the straightforward decoder:
// the same result, the same bytes below a decoded count, no byte written
// past the count (or, when the stream fails, past the capacity), and the
// summed pass's sums those of the whole input.
void expect_same_at(const Bytes& input, std::int32_t capacity) {
    SCOPED_TRACE("capacity " + std::to_string(capacity));
    const auto n = static_cast<std::int32_t>(input.size());
    const std::size_t size = static_cast<std::size_t>(capacity) + kCanaryLength;
    Bytes expected(size, kCanary), plain(size, kCanary), summed(size, kCanary);
    const std::int32_t want = testing::reference_unpack(input.data(), n, expected.data(), capacity);
    const std::int32_t got = unpack_body(input.data(), n, plain.data(), capacity);
    ASSERT_EQ(got, want);
    const Checksum start{0x1234, 0xFEDC};
    Checksum sums = start;
    const std::int32_t got_summed = unpack_body_summed(input.data(), n, summed.data(), capacity, sums);
    const Checksum whole = sums_of(input, start);
    EXPECT_EQ(sums.byte_sum, whole.byte_sum);
    EXPECT_EQ(sums.rotating_sum, whole.rotating_sum);
    const std::int32_t sizing = unpack_body(input.data(), n, nullptr, 0);
    if (got >= 0) {
        ASSERT_EQ(got_summed, got);
        ASSERT_TRUE(std::equal(plain.begin(), plain.begin() + got, expected.begin()));
        ASSERT_TRUE(std::equal(summed.begin(), summed.begin() + got, expected.begin()));
        ASSERT_TRUE(std::all_of(plain.begin() + got, plain.end(), [](std::uint8_t b) { return b == kCanary; }))
            << "written past the decoded count";
        ASSERT_TRUE(std::all_of(summed.begin() + got, summed.end(), [](std::uint8_t b) { return b == kCanary; }))
            << "the summed pass wrote past the decoded count";
    } else {
        // The summed pass tells a stream without room from a corrupt one.
        ASSERT_EQ(got_summed, sizing >= 0 ? kUnpackNoRoom : kUnpackCorrupt);
        ASSERT_TRUE(std::all_of(plain.begin() + capacity, plain.end(), [](std::uint8_t b) { return b == kCanary; }))
            << "written past the capacity";
        ASSERT_TRUE(std::all_of(summed.begin() + capacity, summed.end(), [](std::uint8_t b) { return b == kCanary; }))
            << "the summed pass wrote past the capacity";
    }
}

// The shares of a dense image's groups and items (bench/dense_images.hpp
// describes them), with the rarer kinds made more frequent.
struct Shape {
    double repeat_groups;   // eight repeats, of lengths near 10
    double literal_groups;  // eight literals
    double repeats;         // of the back-references of mixed groups
    double near;            // of them, distances 2 to 9
};

// A stream of `groups` groups after a start of 8 literals. Back-references
// reach at most as far back as there is output.
Bytes dense_shaped_stream(std::mt19937& rng, int groups, const Shape& shape) {
    std::uniform_real_distribution<double> unit(0, 1);
    PackedStream w;
    std::int64_t count = 0;
    const auto literal = [&] {
        w.literal(static_cast<std::uint8_t>(rng() % 3 == 0 ? 0 : rng()));
        ++count;
    };
    const auto reference = [&](unsigned distance, unsigned length) {
        w.back_reference(static_cast<unsigned>(std::min<std::int64_t>(distance, count)), length);
        count += length;
    };
    for (int i = 0; i < 8; ++i) literal();
    for (int g = 0; g < groups; ++g) {
        const double kind = unit(rng);
        for (int item = 0; item < 8; ++item) {
            if (kind < shape.repeat_groups) {
                reference(1, unit(rng) < 0.8 ? 10 : 3 + rng() % 8);
            } else if (kind < shape.repeat_groups + shape.literal_groups || rng() % 2 == 0) {
                literal();
            } else {
                const double pick = unit(rng);
                const unsigned distance = pick < shape.repeats                 ? 1
                                          : pick < shape.repeats + shape.near ? 2 + rng() % 8
                                                                               : 10 + rng() % 4000;
                reference(distance, 3 + rng() % 8);
            }
        }
    }
    return w.bytes();
}

TEST(UnpackDense, MatchesTheStraightforwardDecoderOnDenseShapedStreams) {
    const Shape shapes[] = {
        {0.37, 0.14, 0.14, 0.01},  // as in a dense image
        {0.60, 0.05, 0.30, 0.05},  // long runs, and repeats between far references
        {0.10, 0.30, 0.05, 0.20},  // mostly literals and short distances
    };
    std::mt19937 rng(0x5EED0D01u);
    int past_window = 0;
    for (const Shape& shape : shapes) {
        for (int round = 0; round < 60; ++round) {
            SCOPED_TRACE("shape " + std::to_string(&shape - shapes) + ", round " + std::to_string(round));
            Bytes stream = dense_shaped_stream(rng, 50 + static_cast<int>(rng() % 1500), shape);
            // Cut anywhere: inside a group, after a flag byte, inside a back-reference.
            if (round % 3 == 1) stream.resize(1 + rng() % stream.size());
            const Bytes input(stream.begin(), stream.end());  // a heap block of exactly its size
            const std::int32_t count =
                testing::reference_unpack(input.data(), static_cast<std::int32_t>(input.size()), nullptr, 0);
            ASSERT_GE(count, 0);
            ASSERT_EQ(unpack_body(input.data(), static_cast<std::int32_t>(input.size()), nullptr, 0), count);
            // The fast loop meets the end of the output at every offset of its last groups.
            const std::int32_t sweep = round % 10 == 0 ? 96 : 1;
            for (std::int32_t short_by = 0; short_by <= std::min(count, sweep); ++short_by) {
                expect_same_at(input, count - short_by);
                if (::testing::Test::HasFatalFailure()) return;
            }
            expect_same_at(input, count + 50);
            if (::testing::Test::HasFatalFailure()) return;
            if (count > 8192 + 1000) ++past_window;
        }
    }
    // Most streams must reach well past the first 8192 bytes, where the
    // distances are no longer checked.
    EXPECT_GT(past_window, 100);
}

// `length` random bytes whose rotating sum from `start` equals `value` where
// one of the summed pass's eight-byte steps begins (a multiple of 8 bytes
// in), as often as the last byte before it can make it so.
Bytes steered_to(std::uint16_t value, std::size_t length, std::uint16_t start, std::mt19937& rng) {
    Bytes bytes(length);
    std::uint16_t sum = start;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint16_t rotated = std::rotl(sum, 3);
        const auto needed = static_cast<std::uint16_t>(value - rotated);
        bytes[i] = (i % 8 == 7 && needed < 256) ? static_cast<std::uint8_t>(needed) : static_cast<std::uint8_t>(rng());
        sum = static_cast<std::uint16_t>(rotated + bytes[i]);
    }
    return bytes;
}

// How many times the rotating sum from `start` is `value` at a multiple of 8 bytes.
int times_at_step_starts(const Bytes& bytes, std::uint16_t value, std::uint16_t start) {
    int times = 0;
    std::uint16_t byte_sum = 0, sum = start;
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        checksum_update(bytes.data() + i, std::min<std::int64_t>(8, static_cast<std::int64_t>(bytes.size() - i)),
                        byte_sum, sum);
        times += sum == value && i + 8 <= bytes.size();
    }
    return times;
}

TEST(UnpackSummed, SumsEightBytesAtATimeAsByteByByte) {
    std::mt19937 rng(0x5EED0D02u);
    const Checksum starts[] = {{0, 0}, {0xFFFF, 0xFFFF}, {0x8001, 0x1FE0}};
    for (const Checksum& start : starts) {
        struct Input {
            std::string name;
            Bytes bytes;
        };
        std::vector<Input> inputs;
        Bytes noise(4096);
        for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
        inputs.push_back({"random bytes", noise});
        inputs.push_back({"all 0xFF: a carry out at nearly every byte", Bytes(4096, 0xFF)});
        inputs.push_back({"all zero", Bytes(4096, 0)});
        for (const std::uint16_t value : {std::uint16_t{0}, std::uint16_t{0xFFFF}}) {
            const Bytes steered = steered_to(value, 32768, start.rotating_sum, rng);
            ASSERT_GE(times_at_step_starts(steered, value, start.rotating_sum), 4);
            inputs.push_back({"the sum at " + std::to_string(value) + " where steps begin", steered});
        }
        for (const Input& input : inputs) {
            // Every length up to three blocks of 64 bytes, then some longer ones:
            // the steps' tail at every offset.
            for (std::size_t length = 0; length <= input.bytes.size(); length += length < 200 ? 1 : 997) {
                SCOPED_TRACE(input.name + ", " + std::to_string(length) + " bytes, from " +
                             std::to_string(start.rotating_sum));
                const Bytes part(input.bytes.begin(), input.bytes.begin() + static_cast<std::ptrdiff_t>(length));
                Bytes out(8 * length + 16);
                Checksum sums = start;
                unpack_body_summed(part.data(), static_cast<std::int32_t>(part.size()), out.data(),
                                   static_cast<std::int32_t>(out.size()), sums);
                const Checksum want = sums_of(part, start);
                ASSERT_EQ(sums.rotating_sum, want.rotating_sum);
                ASSERT_EQ(sums.byte_sum, want.byte_sum);
            }
        }
    }
}

}  // namespace
}  // namespace pitwise
