// Every way of taking the trailer's sums that this machine can run gives
// exactly the serial loop's sums (checksum_update), whatever the bytes and
// the start state: the vector paths' checks must catch every carry, and the
// guard's serial stretches must join up with the blocks around them.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "container/checksum.hpp"
#include "container/checksum_paths.hpp"
#include "support/gp3_builder.hpp"

namespace pitwise {
namespace {

using testing::Bytes;

struct Input {
    std::string name;
    Bytes bytes;
    Checksum start;
};

Checksum serial_sums(const Bytes& bytes, Checksum sums) {
    checksum_update(bytes.data(), static_cast<std::int64_t>(bytes.size()), sums.byte_sum, sums.rotating_sum);
    return sums;
}

// Bytes that carry as often as they can: each byte is one that makes this
// addition carry out of bit 15 where one does, else one after which the
// next addition can carry, else a random one.
Bytes made_to_carry(std::size_t length, std::uint16_t r, std::mt19937& rng) {
    Bytes bytes;
    const auto can_carry = [](std::uint16_t state) { return std::rotl(state, 3) > 0xFF00; };
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint16_t rotated = std::rotl(r, 3);
        unsigned chosen = rng() & 0xFF;
        if (can_carry(r)) {
            chosen = 0xFF - (rng() & 0x0F);
            if (rotated + chosen <= 0xFFFF) chosen = 0xFF;
        } else {
            for (unsigned b = 0; b < 256; ++b) {
                if (can_carry(static_cast<std::uint16_t>(rotated + b))) chosen = b;
            }
        }
        bytes.push_back(static_cast<std::uint8_t>(chosen));
        r = static_cast<std::uint16_t>(rotated + chosen);
    }
    return bytes;
}

// Low random bytes whose additions carry out of bit 15 at exactly the
// given positions (ascending) and nowhere else: before each, two bytes
// steer the state to one that can carry; a stretch that misses is drawn
// again.
Bytes carrying_at(const std::vector<std::size_t>& positions, std::size_t length, std::uint16_t r,
                  std::mt19937& rng) {
    Bytes bytes;
    const auto step = [](std::uint16_t state, unsigned b, bool& carried) {
        const unsigned sum = std::rotl(state, 3) + b;
        carried = sum > 0xFFFF;
        return static_cast<std::uint16_t>(sum);
    };
    std::size_t next = 0;
    while (bytes.size() < length) {
        const std::size_t end = next < positions.size() ? positions[next] + 1 : length;
        for (int attempt = 0;; ++attempt) {
            EXPECT_LT(attempt, 100000) << "no stretch carries at " << end - 1;
            Bytes stretch;
            std::uint16_t state = r;
            bool exact = true;
            for (std::size_t i = bytes.size(); i < end && exact; ++i) {
                unsigned b = rng() & 0x3F;
                const bool target = next < positions.size() && i == positions[next];
                if (next < positions.size() && i + 1 == positions[next]) {
                    // The byte after which this state can carry, where one does.
                    for (unsigned c = 0; c < 256; ++c) {
                        if (std::rotl(static_cast<std::uint16_t>(std::rotl(state, 3) + c), 3) > 0xFF00) b = c;
                    }
                }
                if (target) b = 0xFF;
                bool carried;
                state = step(state, b, carried);
                exact = carried == target;
                stretch.push_back(static_cast<std::uint8_t>(b));
            }
            if (!exact && attempt < 100000) continue;
            bytes.insert(bytes.end(), stretch.begin(), stretch.end());
            r = state;
            break;
        }
        if (next < positions.size()) ++next;
    }
    return bytes;
}

std::vector<Input> inputs() {
    std::vector<Input> all;
    std::mt19937 rng(20261221);
    const auto random_start = [&rng] {
        return Checksum{static_cast<std::uint16_t>(rng()), static_cast<std::uint16_t>(rng())};
    };
    // Random lengths: below, at and past every block size, and long runs.
    for (int i = 0; i < 400; ++i) {
        const std::size_t length = i < 300 ? static_cast<std::size_t>(i) : rng() % 20000;
        Bytes bytes(length);
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(rng());
        all.push_back({"random " + std::to_string(i), std::move(bytes), random_start()});
    }
    for (const std::size_t length : {std::size_t{63}, std::size_t{64}, std::size_t{1000}, std::size_t{5000}}) {
        for (const Checksum start : {Checksum{0, 0}, Checksum{0xFFFF, 0xFFFF}, random_start()}) {
            const std::string at = std::to_string(length) + " bytes from " + std::to_string(start.rotating_sum);
            all.push_back({"all 0x00, " + at, Bytes(length, 0x00), start});
            all.push_back({"all 0xFF, " + at, Bytes(length, 0xFF), start});
        }
    }
    // High bytes carry every few steps; made_to_carry as often as it can.
    for (int i = 0; i < 40; ++i) {
        Bytes high(100 + rng() % 3000);
        for (std::uint8_t& b : high) b = static_cast<std::uint8_t>(0xF0 | (rng() & 0x0F));
        all.push_back({"high bytes " + std::to_string(i), std::move(high), random_start()});
        const Checksum start = random_start();
        all.push_back({"made to carry " + std::to_string(i), made_to_carry(100 + rng() % 3000, start.rotating_sum, rng),
                       start});
    }
    // One carry at every byte of a block of each size (every lane, both
    // halves of a 64-byte block's loads), past a few clean blocks, then a
    // second in the same lane of a later block; four close together, so
    // that the guard starts right after a failed part and ends amid a block.
    for (std::size_t at = 0; at < 128; ++at) {
        const Checksum start = random_start();
        all.push_back({"carry at " + std::to_string(at),
                       carrying_at({256 + at, 768 + at}, 1100, start.rotating_sum, rng), start});
    }
    for (std::size_t at = 0; at < 64; at += 7) {
        const Checksum start = random_start();
        all.push_back({"guard from " + std::to_string(at),
                       carrying_at({128 + at, 200 + at, 290 + at, 333 + at}, 2000, start.rotating_sum, rng), start});
    }
    // Stretches that carry often between stretches that do not, so that
    // the guard's serial runs start and end amid blocks.
    for (int i = 0; i < 20; ++i) {
        Bytes mixed;
        for (int stretch = 0; stretch < 8; ++stretch) {
            const std::size_t length = rng() % 700;
            const bool carrying = stretch % 2 == 1;
            for (std::size_t k = 0; k < length; ++k) {
                mixed.push_back(static_cast<std::uint8_t>(carrying ? 0xFF : rng() & 0x7F));
            }
        }
        all.push_back({"mixed stretches " + std::to_string(i), std::move(mixed), random_start()});
    }
    // Every file the test-file builder makes, packed and stored, from the state 0.
    using testing::Release;
    const std::pair<const char*, Bytes> images[] = {
        {"hotlap 1.00", testing::realistic_hotlap(Release::v100).bytes()},
        {"hotlap 1.13", testing::realistic_hotlap(Release::v113).bytes()},
        {"saved game 1.00", testing::realistic_saved_game(Release::v100).bytes()},
        {"saved game 1.13", testing::realistic_saved_game(Release::v113).bytes()},
    };
    for (const auto& [name, image] : images) {
        for (const bool packed : {true, false}) {
            Bytes file = testing::make_file(testing::kKindHotlap, image, packed);
            file.resize(file.size() - 4);  // the trailer holds the sums of what comes before it
            all.push_back({std::string(name) + (packed ? " packed" : " stored"), std::move(file), Checksum{}});
        }
    }
    return all;
}

TEST(ChecksumPaths, EveryPathThatRunsHereGivesTheSerialSums) {
    const std::vector<Input> cases = inputs();
    int paths_run = 0;
    for (const ChecksumPath path : kChecksumPaths) {
        // The run's log tells which paths this machine exercised.
        std::printf("checksum path %s: %s\n", checksum_path_name(path),
                    checksum_path_runs(path) ? "tested" : "not here");
        if (!checksum_path_runs(path)) continue;
        ++paths_run;
        SCOPED_TRACE(checksum_path_name(path));
        for (const Input& c : cases) {
            const Checksum want = serial_sums(c.bytes, c.start);
            Checksum got = c.start;
            checksum_over(c.bytes.data(), c.bytes.size(), got, path);
            ASSERT_EQ(got.rotating_sum, want.rotating_sum) << c.name;
            ASSERT_EQ(got.byte_sum, want.byte_sum) << c.name;
        }
    }
    EXPECT_TRUE(checksum_path_runs(ChecksumPath::portable));
    EXPECT_GE(paths_run, 1);
}

// The files' sums are those the builder writes in their trailers, so the
// serial loop the paths are held to is itself right.
TEST(ChecksumPaths, TheFastestPathGivesTheBuildersTrailers) {
    const Bytes file =
        testing::make_file(testing::kKindHotlap, testing::realistic_saved_game(testing::Release::v113).bytes());
    Checksum sums;
    checksum_over(file.data(), file.size() - 4, sums);
    const std::size_t end = file.size() - 4;
    EXPECT_EQ(sums.byte_sum, file[end] | file[end + 1] << 8);
    EXPECT_EQ(sums.rotating_sum, file[end + 2] | file[end + 3] << 8);
    EXPECT_TRUE(checksum_path_runs(fastest_checksum_path()));
}

}  // namespace
}  // namespace pitwise
