// The unpacker's fast loops against a straightforward decoder, output for
// output and count for count, on many generated streams: structured ones
// (valid, with corrupt back-references, cut at every kind of place), random
// bytes, and images packed by the test-file builder. Every output buffer has
// canary bytes after it, and every input lies in a heap block of its exact
// size, so that a sanitizer build also sees any read past its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "container/unpack.hpp"
#include "support/gp3_builder.hpp"
#include "support/packed_stream.hpp"
#include "support/reference_unpack.hpp"

namespace pitwise {
namespace {

using testing::Bytes;

// The byte-at-a-time decoder the benchmarks also measure is the reference.
std::int32_t straightforward_unpack(const std::uint8_t* in, std::int32_t in_length, std::uint8_t* out,
                                    std::int32_t out_capacity) {
    return testing::reference_unpack(in, in_length, out, out_capacity);
}

constexpr std::size_t kCanaryLength = 96;
constexpr std::uint8_t kCanary = 0xA5;

std::string describe(const Bytes& stream) {
    std::string text = std::to_string(stream.size()) + "-byte stream, starting";
    static const char* hex = "0123456789ABCDEF";
    for (std::size_t i = 0; i < std::min<std::size_t>(stream.size(), 24); ++i) {
        text += ' ';
        text += hex[stream[i] >> 4];
        text += hex[stream[i] & 15];
    }
    return text;
}

// Decodes with both decoders into buffers of `capacity` bytes followed by
// canaries; the results must agree, a decoded output must agree byte for byte
// and leave every byte after its count untouched, a failed one must leave the
// canaries untouched.
void expect_same_decoding(const Bytes& input, std::int32_t capacity) {
    SCOPED_TRACE("capacity " + std::to_string(capacity));
    const auto n = static_cast<std::int32_t>(input.size());
    const std::size_t size = static_cast<std::size_t>(capacity) + kCanaryLength;
    Bytes expected(size, kCanary), actual(size, kCanary);
    const std::int32_t want = straightforward_unpack(input.data(), n, expected.data(), capacity);
    const std::int32_t got = unpack_body(input.data(), n, actual.data(), capacity);
    ASSERT_EQ(got, want);
    if (got >= 0) {
        ASSERT_TRUE(std::equal(actual.begin(), actual.begin() + got, expected.begin()));
        const auto first_touched = std::find_if(actual.begin() + got, actual.end(),
                                                [](std::uint8_t b) { return b != kCanary; });
        ASSERT_EQ(first_touched - actual.begin(), static_cast<std::ptrdiff_t>(size))
            << "written past the decoded count";
    } else {
        const auto first_touched = std::find_if(actual.begin() + capacity, actual.end(),
                                                [](std::uint8_t b) { return b != kCanary; });
        ASSERT_EQ(first_touched - actual.begin(), static_cast<std::ptrdiff_t>(size))
            << "written past the capacity";
    }
}

// Both passes against the straightforward decoder, at the exact capacity, one
// byte short of it, with room to spare and, for a failing stream, with a
// large buffer. With `sweep`, also at every capacity from 1 to 96 bytes short,
// so that the last group of the fast loop meets the end of the output at
// every offset.
void expect_same(const Bytes& stream, bool sweep = false) {
    SCOPED_TRACE(describe(stream));
    const Bytes input(stream.begin(), stream.end());  // a heap block of exactly its size
    const auto n = static_cast<std::int32_t>(input.size());
    const std::int32_t count = straightforward_unpack(input.data(), n, nullptr, 0);
    ASSERT_EQ(unpack_body(input.data(), n, nullptr, 0), count);
    if (count < 0) {
        expect_same_decoding(input, 1 << 17);
        return;
    }
    expect_same_decoding(input, count);
    if (count > 0) expect_same_decoding(input, count - 1);
    for (std::int32_t short_by = 2; sweep && short_by <= std::min(count, 96); ++short_by) {
        expect_same_decoding(input, count - short_by);
        if (::testing::Test::HasFatalFailure()) return;
    }
    expect_same_decoding(input, count + 50);
    // And at exactly the size, in a block of its own, for a sanitizer to watch.
    std::vector<std::uint8_t> exact(static_cast<std::size_t>(std::max(count, 1)));
    ASSERT_EQ(unpack_body(input.data(), n, exact.data(), count), count);
}

// A stream of `groups` groups mixing the group shapes that the fast loops
// treat apart (eight back-references, eight literals, mixed) with distances
// from 1 to 8192 and every length. With probability `corrupt`, a
// back-reference reaches one or more bytes before the start of the output
// (possible only while fewer than 8192 bytes are decoded). `ref_starts`
// collects where each back-reference begins.
Bytes generate_stream(std::mt19937& rng, int groups, double corrupt, std::vector<std::size_t>* ref_starts) {
    std::uniform_real_distribution<double> unit(0, 1);
    Bytes out;
    std::int64_t count = 0;
    for (int g = 0; g < groups; ++g) {
        const double shape = unit(rng);
        const unsigned wanted = shape < 0.35   ? 0xFF
                                : shape < 0.5  ? 0x00
                                : shape < 0.6  ? 0x7F
                                : shape < 0.65 ? 0x80
                                               : rng() & 0xFF;
        unsigned flags = 0;
        Bytes items;
        for (int item = 0; item < 8; ++item) {
            const bool make_corrupt = ((wanted >> item) & 1) && count < 8192 && unit(rng) < corrupt;
            // Nothing to copy yet: a literal instead, unless meant to be corrupt.
            if (!((wanted >> item) & 1) || (count == 0 && !make_corrupt)) {
                items.push_back(static_cast<std::uint8_t>(rng() % 4 == 0 ? 0 : rng()));
                ++count;
                continue;
            }
            std::int64_t distance;
            const double pick = unit(rng);
            if (make_corrupt) {
                distance = std::min<std::int64_t>(count + 1 + static_cast<std::int64_t>(rng() % 64), 8192);
            } else if (pick < 0.4) {
                distance = 1;
            } else if (pick < 0.7) {
                distance = 2 + static_cast<std::int64_t>(rng() % 15);  // the short distances and just past them
            } else if (pick < 0.9) {
                distance = 1 + static_cast<std::int64_t>(rng() % 200);
            } else {
                distance = 1 + static_cast<std::int64_t>(rng() % 8192);
            }
            if (!make_corrupt) distance = std::min<std::int64_t>(distance, count);
            const unsigned length_field = rng() % 8;
            const auto v = static_cast<std::uint16_t>((length_field << 13) | static_cast<unsigned>(distance - 1));
            flags |= 1u << item;
            if (ref_starts != nullptr) ref_starts->push_back(out.size() + 1 + items.size());
            items.push_back(static_cast<std::uint8_t>(v));
            items.push_back(static_cast<std::uint8_t>(v >> 8));
            count += length_field + 3;
        }
        out.push_back(static_cast<std::uint8_t>(flags));
        out.insert(out.end(), items.begin(), items.end());
    }
    return out;
}

TEST(UnpackFastPath, MatchesTheStraightforwardDecoderOnGeneratedStreams) {
    std::mt19937 rng(0x5EED0001u);
    int decoded = 0, corrupt = 0;
    for (int round = 0; round < 600; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int groups = round % 5 == 0 ? 1 + static_cast<int>(rng() % 3000) : 1 + static_cast<int>(rng() % 400);
        Bytes stream = generate_stream(rng, groups, round % 4 == 0 ? 0.002 : 0.0, nullptr);
        // Cut anywhere: after a flag byte, inside a group, inside a back-reference.
        if (round % 3 != 0) stream.resize(1 + rng() % stream.size());
        expect_same(stream, round % 50 == 0);
        if (::testing::Test::HasFatalFailure()) return;
        const std::int32_t count =
            straightforward_unpack(stream.data(), static_cast<std::int32_t>(stream.size()), nullptr, 0);
        (count >= 0 ? decoded : corrupt) += 1;
    }
    // The generator must exercise both outcomes, and long streams must reach
    // past the first 8192 bytes of output.
    EXPECT_GT(decoded, 300);
    EXPECT_GT(corrupt, 20);
}

TEST(UnpackFastPath, DropsABackReferenceCutAfterItsFirstByte) {
    std::mt19937 rng(0x5EED0002u);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::size_t> starts;
        const Bytes whole = generate_stream(rng, 200 + static_cast<int>(rng() % 2000), 0.0, &starts);
        ASSERT_FALSE(starts.empty());
        // A late cut leaves the fast loops a long run before the checked tail.
        const std::size_t start = round % 2 == 0 ? starts.back() : starts[rng() % starts.size()];
        Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(start) + 1);
        Bytes before(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(start));
        expect_same(cut);
        const auto count = unpack_body(cut.data(), static_cast<std::int32_t>(cut.size()), nullptr, 0);
        EXPECT_EQ(count, unpack_body(before.data(), static_cast<std::int32_t>(before.size()), nullptr, 0));
        EXPECT_GT(count, 0);
    }
}

// Groups decoding to exactly `before` bytes (at least 26), then a group of
// `literals` literals and a back-reference at `distance`, then enough
// repeats for the fast loops to run on.
Bytes stream_with_reference_after(int before, int literals, int distance) {
    testing::PackedStream w;
    int count = 0;
    const auto literal_group = [&] {
        for (int i = 0; i < 8; ++i) w.literal(static_cast<std::uint8_t>('!' + count++ % 89));
    };
    literal_group();
    // One group of 7 + length bytes sets the count's remainder by 8.
    const int length = 3 + ((before - 8 - 10) % 8 + 8) % 8;
    w.literal('#');
    w.back_reference(1, length);
    for (int i = 0; i < 6; ++i) w.literal(static_cast<std::uint8_t>('a' + i));
    count += 7 + length;
    while (count < before) literal_group();
    for (int i = 0; i < literals; ++i) w.literal(static_cast<std::uint8_t>('A' + i));
    w.back_reference(distance, 3);
    for (int r = 0; r < 200 || !w.at_group_start(); ++r) w.back_reference(1, 10);
    return w.bytes();
}

// The fast loops stop checking distances once 8192 bytes are decoded: around
// that point, wherever the group starts, a distance one byte too far must
// still be found and the farthest one still be taken.
TEST(UnpackFastPath, FindsADistanceTooFarAroundTheWindowSize) {
    for (int before = 8176; before <= 8200; ++before) {
        for (int literals = 0; literals < 8; ++literals) {
            const int written = before + literals;
            for (const int distance : {written, written + 1}) {
                if (distance > 8192) continue;
                SCOPED_TRACE(std::to_string(before) + " bytes, " + std::to_string(literals) +
                             " literals, distance " + std::to_string(distance));
                const Bytes stream = stream_with_reference_after(before, literals, distance);
                expect_same(stream);
                if (::testing::Test::HasFatalFailure()) return;
                const auto count =
                    unpack_body(stream.data(), static_cast<std::int32_t>(stream.size()), nullptr, 0);
                if (distance > written)
                    EXPECT_EQ(count, kUnpackCorrupt);
                else
                    EXPECT_GT(count, written + 3);
            }
        }
    }
}

// A back-reference at each distance around the ones a mixed group moves
// apart (1 a fill, 2 to 7 byte by byte, 8 to 15 in two moves, 16 on in one
// wide move), at each item of its group, of the shortest and the longest
// length: after a few bytes (distances checked against the bytes written)
// and after 8192 (not checked), its group the last of the stream, up to
// three groups before the end (decoded item by item) or more (by the fast
// loops), and, for the short streams, at every output capacity up to 96
// bytes short.
TEST(UnpackFastPath, MovesEachShortDistanceAtEveryItem) {
    for (const int before : {24, 8200}) {
        for (unsigned distance = 1; distance <= 17; ++distance) {
            for (int item = 0; item < 8; ++item) {
                for (const unsigned length : {3u, 10u}) {
                    for (const int groups_after : {0, 1, 3, 4, 8}) {
                        SCOPED_TRACE(std::to_string(before) + " bytes before, distance " + std::to_string(distance) +
                                     ", item " + std::to_string(item) + ", length " + std::to_string(length) +
                                     ", " + std::to_string(groups_after) + " groups after");
                        testing::PackedStream w;
                        // No byte repeats within 251: a copy from the wrong place shows.
                        int count = 0;
                        while (count < before) w.literal(static_cast<std::uint8_t>(count++ * 7 % 251));
                        while (!w.at_group_start()) w.literal(static_cast<std::uint8_t>(count++ * 7 % 251));
                        for (int i = 0; i < 8; ++i) {
                            if (i == item) {
                                w.back_reference(distance, length);
                            } else {
                                w.literal(static_cast<std::uint8_t>(200 + i));
                            }
                        }
                        for (int g = 0; g < groups_after; ++g) {
                            w.back_reference(distance, 10).literal('x').back_reference(16 + g, 3);
                            for (int i = 0; i < 5; ++i) w.literal(static_cast<std::uint8_t>('a' + g + i));
                        }
                        const Bytes& stream = w.bytes();
                        expect_same(stream, before < 8192);
                        if (::testing::Test::HasFatalFailure()) return;
                        EXPECT_GT(unpack_body(stream.data(), static_cast<std::int32_t>(stream.size()), nullptr, 0),
                                  before + 7);
                    }
                }
            }
        }
    }
}

TEST(UnpackFastPath, MatchesTheStraightforwardDecoderOnRandomBytes) {
    std::mt19937 rng(0x5EED0003u);
    for (int round = 0; round < 400; ++round) {
        Bytes stream(1 + rng() % 700);
        for (auto& b : stream) b = static_cast<std::uint8_t>(rng());
        // Mostly-zero input decodes further before a distance goes wrong.
        if (round % 2 == 0)
            for (auto& b : stream) b = rng() % 3 == 0 ? b : 0;
        expect_same(stream);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(UnpackFastPath, RestoresImagesPackedByTheBuilder) {
    using namespace testing;
    std::vector<Bytes> images = {realistic_saved_game(Release::v100).bytes(),
                                 realistic_saved_game(Release::v113).bytes(),
                                 realistic_hotlap(Release::v100).bytes(), realistic_hotlap(Release::v113).bytes(),
                                 Bytes(20000, 0)};
    std::mt19937 rng(0x5EED0004u);
    Bytes noise(20000);
    for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
    images.push_back(noise);
    // Every period from 1 to 12: the short distances that must not be moved wide.
    for (std::size_t period = 1; period <= 12; ++period) {
        Bytes image(12000);
        for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>((i % period) * 37 + 1);
        for (std::size_t i = 3000; i < image.size(); i += 997) image[i] ^= 0x5A;  // a few breaks in the pattern
        images.push_back(image);
    }
    for (const Bytes& image : images) {
        const Bytes packed = pack_body(image);
        expect_same(packed, true);
        if (::testing::Test::HasFatalFailure()) return;
        Bytes out(image.size());
        ASSERT_EQ(unpack_body(packed.data(), static_cast<std::int32_t>(packed.size()), out.data(),
                              static_cast<std::int32_t>(out.size())),
                  static_cast<std::int32_t>(image.size()));
        EXPECT_EQ(out, image);
    }
}

}  // namespace
}  // namespace pitwise
