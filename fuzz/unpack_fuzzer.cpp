// Fuzz target of the body unpacker. The input is taken twice:
//
// 1. As a packed stream. The sizing pass and the decoding pass return the
//    same count, the decoded bytes equal those of a plain reference decoder
//    written here from the format's rules, and the decoding pass writes
//    nothing past that count: into a buffer allocated at exactly the count
//    (AddressSanitizer sees any write past it), into a larger one whose tail
//    carries a canary, and into one a byte too small, which must be refused.
// 2. As an image. The test-file builder's compressor packs it, and the
//    unpacker must give back exactly the input.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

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
// back-reference that reaches before the start of the output; a
// back-reference whose second byte is missing is dropped.
std::optional<Bytes> reference_decode(const std::uint8_t* in, std::size_t length) {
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
            if (distance > out.size()) return std::nullopt;
            for (std::size_t i = 0; i < copy; ++i) out.push_back(out[out.size() - distance]);
        }
    }
    return out;
}

bool tail_untouched(const std::uint8_t* from, std::size_t length) {
    return std::all_of(from, from + length, [](std::uint8_t b) { return b == kCanary; });
}

void check_stream(const std::uint8_t* data, std::int32_t length) {
    const std::int32_t count = pitwise::unpack_body(data, length, nullptr, 0);
    const std::optional<Bytes> expected = reference_decode(data, static_cast<std::size_t>(length));
    const std::size_t bound = kMaxExpansion * static_cast<std::size_t>(length);

    if (!expected) {
        require(count == pitwise::kUnpackCorrupt, "sizing pass flags a reach before the output start");
        Bytes roomy(bound + kCanaryLength, kCanary);
        const std::int32_t written =
            pitwise::unpack_body(data, length, roomy.data(), static_cast<std::int32_t>(roomy.size()));
        require(written == pitwise::kUnpackCorrupt, "decoding pass flags a reach before the output start");
        return;
    }
    require(count >= 0 && static_cast<std::size_t>(count) == expected->size(),
            "sizing pass counts what the stream decodes to");
    require(static_cast<std::size_t>(count) <= bound, "output stays within five times the input");
    if (count == 0) {
        std::uint8_t unused = kCanary;
        require(pitwise::unpack_body(data, length, &unused, 0) == 0, "empty decoding returns 0");
        require(unused == kCanary, "empty decoding writes nothing");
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Bodies are at most 64 MiB; the fuzzer's inputs are far shorter.
    if (size > (std::size_t{1} << 26)) return 0;
    check_stream(data, static_cast<std::int32_t>(size));
    check_round_trip(data, size);
    return 0;
}
