// Fuzz target of the body unpacker. The input is taken twice:
//
// 1. As a packed stream. The sizing pass and the decoding pass return the
//    same count, the decoded bytes equal those of a plain reference decoder
//    written here from the format's rules, and the decoding pass writes
//    nothing past that count: into a buffer allocated at exactly the count
//    (AddressSanitizer sees any write past it), into a larger one whose tail
//    carries a canary, and into one a byte too small, which must be refused.
//    The summed decoding pass gives the same count and bytes at every one of
//    those capacities, and kUnpackNoRoom exactly where the output is too
//    small, and its sums are those of checksum_update over the whole input.
// 2. As an image. The test-file builder's compressor packs it, and the
//    unpacker must give back exactly the input.
// 3. As bytes to sum: every checksum path this machine runs gives the sums
//    of checksum_update, from a start taken from the input.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "container/checksum.hpp"
#include "container/checksum_paths.hpp"
#include "container/unpack.hpp"
#include "fuzz_check.hpp"
#include "support/gp3_builder.hpp"

namespace {

using pitwise::fuzz::require;
using Bytes = std::vector<std::uint8_t>;

constexpr int kItemsPerGroup = 8;
constexpr unsigned kDistanceMask = 0x1FFF;  // bits 0..12: distance - 1
constexpr unsigned kLengthShift = 13;       // bits 13..15: length - 3
constexpr unsigned kMinLength = 3;
// A back-reference is two input bytes and yields at most ten output bytes.
constexpr std::size_t kMaxExpansion = 5;
constexpr std::uint8_t kCanary = 0xA5;
constexpr std::size_t kCanaryLength = 64;

// The format's rules in their plainest form. No value means the stream has a
// back-reference that reaches before the start of the output; `*before_fault`
// then holds the count decoded before it. A back-reference whose second byte
// is missing is dropped.
std::optional<Bytes> reference_decode(const std::uint8_t* in, std::size_t length, std::size_t* before_fault) {
    Bytes out;
    std::size_t pos = 0;
    while (pos < length) {
        unsigned flags = in[pos++];
        for (int item = 0; item < kItemsPerGroup && pos < length; ++item, flags >>= 1) {
            if ((flags & 1) == 0) {
                out.push_back(in[pos++]);
                continue;
            }
            if (length - pos < 2) return out;
            const unsigned v = in[pos] | (unsigned{in[pos + 1]} << 8);
            pos += 2;
            const std::size_t distance = (v & kDistanceMask) + 1;
            const std::size_t copy = (v >> kLengthShift) + kMinLength;
            if (distance > out.size()) {
                *before_fault = out.size();
                return std::nullopt;
            }
            for (std::size_t i = 0; i < copy; ++i) out.push_back(out[out.size() - distance]);
        }
    }
    return out;
}

bool tail_untouched(const std::uint8_t* from, std::size_t length) {
    return std::all_of(from, from + length, [](std::uint8_t b) { return b == kCanary; });
}

bool same_sums(const pitwise::Checksum& a, const pitwise::Checksum& b) {
    return a.byte_sum == b.byte_sum && a.rotating_sum == b.rotating_sum;
}

// The summed decoding pass at `capacity` (its buffer followed by canaries)
// against unpack_body at the same capacity: the result `expected`, the same
// bytes below a decoded count, no write past the capacity, and the sums of
// the whole input. Sums that do not start at 0 show that the pass advances
// the caller's values.
void check_summed(const std::uint8_t* data, std::int32_t length, std::int32_t capacity, std::int32_t expected,
                  const pitwise::Checksum& start) {
    pitwise::Checksum want = start;
    pitwise::checksum_update(data, length, want.byte_sum, want.rotating_sum);
    const auto room = static_cast<std::size_t>(capacity);
    Bytes plain(room + kCanaryLength, kCanary), summed(room + kCanaryLength, kCanary);
    const std::int32_t plain_result = pitwise::unpack_body(data, length, plain.data(), capacity);
    pitwise::Checksum sums = start;
    const std::int32_t result = pitwise::unpack_body_summed(data, length, summed.data(), capacity, sums);
    require(result == expected, "the summed pass gives the count, kUnpackCorrupt or kUnpackNoRoom as due");
    require(plain_result == (result == pitwise::kUnpackNoRoom ? pitwise::kUnpackCorrupt : result),
            "the summed pass agrees with unpack_body");
    require(same_sums(sums, want), "the summed pass sums the whole input");
    require(tail_untouched(summed.data() + room, kCanaryLength), "the summed pass writes nothing past the capacity");
    if (result >= 0) {
        require(std::equal(summed.begin(), summed.begin() + result, plain.begin()),
                "the summed pass decodes unpack_body's bytes");
        require(tail_untouched(summed.data() + result, room - static_cast<std::size_t>(result)),
                "the summed pass writes nothing past the count");
    }
}

void check_stream(const std::uint8_t* data, std::int32_t length) {
    const std::int32_t count = pitwise::unpack_body(data, length, nullptr, 0);
    std::size_t before_fault = 0;
    const std::optional<Bytes> expected = reference_decode(data, static_cast<std::size_t>(length), &before_fault);
    const std::size_t bound = kMaxExpansion * static_cast<std::size_t>(length);
    // Start values for the sums, taken from the input so that the fuzzer varies them.
    const pitwise::Checksum start{static_cast<std::uint16_t>(length > 1 ? data[0] | data[1] << 8 : 0),
                                  static_cast<std::uint16_t>(length > 3 ? data[2] | data[3] << 8 : 0)};

    if (!expected) {
        require(count == pitwise::kUnpackCorrupt, "sizing pass flags a reach before the output start");
        Bytes roomy(bound + kCanaryLength, kCanary);
        const std::int32_t written =
            pitwise::unpack_body(data, length, roomy.data(), static_cast<std::int32_t>(roomy.size()));
        require(written == pitwise::kUnpackCorrupt, "decoding pass flags a reach before the output start");
        // The summed pass runs out of room only before it meets the faulty back-reference.
        const auto reached = static_cast<std::int32_t>(before_fault);
        check_summed(data, length, reached, pitwise::kUnpackCorrupt, start);
        if (reached > 0) check_summed(data, length, reached - 1, pitwise::kUnpackNoRoom, start);
        return;
    }
    require(count >= 0 && static_cast<std::size_t>(count) == expected->size(),
            "sizing pass counts what the stream decodes to");
    require(static_cast<std::size_t>(count) <= bound, "output stays within five times the input");
    if (count == 0) {
        std::uint8_t unused = kCanary;
        require(pitwise::unpack_body(data, length, &unused, 0) == 0, "empty decoding returns 0");
        require(unused == kCanary, "empty decoding writes nothing");
        check_summed(data, length, 0, 0, start);
        return;
    }

    // Exactly the count: any write past it is a heap overflow.
    const auto exact = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(count));
    require(pitwise::unpack_body(data, length, exact.get(), count) == count,
            "decoding pass returns the sizing pass's count");
    require(std::memcmp(exact.get(), expected->data(), expected->size()) == 0,
            "decoded bytes match the reference decoder");

    // More room than needed: the bytes past the count keep their canary.
    Bytes roomy(static_cast<std::size_t>(count) + kCanaryLength, kCanary);
    require(
        pitwise::unpack_body(data, length, roomy.data(), static_cast<std::int32_t>(roomy.size())) == count,
        "a larger buffer gives the same count");
    require(tail_untouched(roomy.data() + count, kCanaryLength), "nothing is written past the count");

    // One byte too few: refused, and nothing written past the capacity.
    Bytes tight(static_cast<std::size_t>(count) - 1 + kCanaryLength, kCanary);
    require(pitwise::unpack_body(data, length, tight.data(), count - 1) == pitwise::kUnpackCorrupt,
            "a buffer below the count is refused");
    require(tail_untouched(tight.data() + count - 1, kCanaryLength), "nothing is written past the capacity");

    check_summed(data, length, count, count, start);
    check_summed(data, length, count + static_cast<std::int32_t>(kCanaryLength), count, start);
    check_summed(data, length, count - 1, pitwise::kUnpackNoRoom, start);
    check_summed(data, length, count / 2, pitwise::kUnpackNoRoom, start);
}

void check_round_trip(const std::uint8_t* data, std::size_t size) {
    const Bytes image(data, data + size);
    const Bytes packed = pitwise::testing::pack_body(image);
    const auto packed_length = static_cast<std::int32_t>(packed.size());
    const std::int32_t count = pitwise::unpack_body(packed.data(), packed_length, nullptr, 0);
    require(count >= 0 && static_cast<std::size_t>(count) == size, "a packed image sizes to its length");
    Bytes unpacked(size);
    if (size > 0) {
        require(pitwise::unpack_body(packed.data(), packed_length, unpacked.data(), count) == count,
                "a packed image decodes to its length");
    }
    require(unpacked == image, "a packed image decodes to itself");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

void check_sum_paths(const std::uint8_t* data, std::size_t size) {
    const pitwise::Checksum start{static_cast<std::uint16_t>(size),
                                  static_cast<std::uint16_t>(size > 0 ? data[0] * 257 : 0)};
    pitwise::Checksum want = start;
    pitwise::checksum_update(data, static_cast<std::int64_t>(size), want.byte_sum, want.rotating_sum);
    for (const pitwise::ChecksumPath path : pitwise::kChecksumPaths) {
        if (!pitwise::checksum_path_runs(path)) continue;
        pitwise::Checksum got = start;
        pitwise::checksum_over(data, size, got, path);
        require(same_sums(got, want), "every checksum path gives the serial loop's sums");
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Bodies are at most 64 MiB; the fuzzer's inputs are far shorter.
    if (size > (std::size_t{1} << 26)) return 0;
    check_stream(data, static_cast<std::int32_t>(size));
    check_round_trip(data, size);
    check_sum_paths(data, size);
    return 0;
}
