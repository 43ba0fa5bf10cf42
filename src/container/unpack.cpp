#include "container/unpack.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "container/checksum_paths.hpp"


// Both passes run a fast loop over whole groups while every bound of a group
// is known to hold, and a checked loop, item by item, for the rest:
//
// - Sizing pass. Once the count has reached the largest distance (8192), no
//   back-reference can reach before the start of the output, so a group whose
//   seventeen possible bytes lie in the input is sized from its flag byte and
//   the second bytes of its back-references: its length in the input is 9
//   plus the number of set bits, its count 8 plus 2 per back-reference plus
//   their length fields. Literals and the first bytes of back-references are
//   not read. Before that point each back-reference's distance is checked.
// - Decoding pass. A group takes at most 17 bytes of input and gives at most
//   80 bytes of output. The fast loop decodes a group only while the group
//   and two more whole groups lie in the input (51 bytes from its flag byte)
//   and 80 bytes of output are free at its start; it works out beforehand how
//   many groups surely meet both bounds and counts them down (the last of
//   them with 6 more bytes of output free, for the mixed group's last move).
//   A mixed group's end is found from its flag byte alone (by a table of
//   the 256 group lengths), not by way of its items.
//   Until 8192 bytes are written it also checks each back-reference's
//   distance against the bytes written (in a mixed group against those
//   written before the group; a farther one takes the careful way below,
//   which checks it against those written before the item); after that no
//   distance can reach before the output.
//   What each kind of group reads and writes:
//   * Eight back-references at distance 1 (the runs of an image's empty
//     areas): one fill of the byte before the group, of the group's total
//     length (24 to 80), in five 16-byte stores placed so that they overlap
//     below 80: nothing is written past the group's end. A run of such
//     groups keeps the fill byte in a register.
//   * Eight literals: one 8-byte move from the input.
//   * Any other group, item by item without a branch on the item's kind: an
//     item is one 16-byte move from its source, the input for a literal (of
//     which the first byte counts), the output `distance` bytes back for a
//     back-reference, and the output advances by the item's length. Item k
//     starts at most 10k bytes into the group, so its move ends at most 86
//     bytes into it, within the bytes left free; the literal's source ends
//     at most 31 bytes past the flag byte, inside the 51. At distance 10 or
//     more the move reads only bytes written before it for the item's own
//     length (at most 10), and what it copies past that length is
//     overwritten later. A back-reference at a distance below 10 takes the
//     careful way (distance 1 as a fill of the byte before it, 8 and 9 as an
//     8-byte and a 2-byte move, where the 2-byte move reads what the 8-byte
//     move has just written as a byte-by-byte copy reads it, 2 to 7 byte by
//     byte), a branch that a dense image takes for about one item in
//     thirteen, nearly all of them at distance 1.
//   The moves write up to 15 bytes past an item's end. Later items overwrite
//   them, and the two whole groups that must still follow in the input
//   decode to at least 16 more bytes, so for a stream that decodes nothing is
//   left written past its count; for one that fails, nothing is written past
//   the capacity.
// - The trailer's checksum (unpack_body_summed). Its rotating sum is a
//   serial chain, r = rotl3(r) + b for every byte, which, woven into the
//   decoder, only slows it down (the decoder leaves no issue slots idle), so
//   it is taken in a pass of its own before decoding, many bytes a step
//   (container/checksum_paths.cpp). The byte sum goes with it.
namespace pitwise {
namespace {

constexpr std::int64_t kWindow = 8192;           // the largest distance
constexpr std::int32_t kGroupInputMax = 17;      // a flag byte and eight back-references
constexpr std::int32_t kGroupOutputMax = 8 * 10;  // eight back-references of length 10
// A mixed group's items are moves of 16 bytes; the last starts at most 70
// bytes into the group.
constexpr std::int32_t kMoveWidth = 16;
constexpr std::int32_t kLongestLength = 10;
constexpr std::int32_t kGroupStoreMax = 7 * 10 + kMoveWidth;

std::uint64_t load_u64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void store_u64(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, sizeof v); }
std::uint16_t load_u16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void store_u16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, sizeof v); }
// The little-endian value of two bytes, in one load where the machine is
// little-endian.
unsigned load_u16le(const std::uint8_t* p) {
    if constexpr (std::endian::native == std::endian::little) {
        return load_u16(p);
    } else {
        return p[0] | (p[1] << 8);
    }
}

// The checked form of one group, shared by the start and the tail of both
// passes: every item checks the end of the input and the distance and, when
// decoding, the room left in the output. Returns false when the stream
// ends or fails here; *result then holds the pass's result.
template <bool kDecode>
bool checked_group(const std::uint8_t* in, std::int32_t in_length, std::int32_t& pos, std::uint8_t* out,
                   std::int32_t out_capacity, std::int64_t& count, std::int32_t& result) {
    unsigned flags = in[pos++];
    for (int item = 0; item < 8; ++item, flags >>= 1) {
        if (pos >= in_length || ((flags & 1) && in_length - pos < 2)) {
            result = static_cast<std::int32_t>(count);
            return false;
        }
        if (flags & 1) {
            const unsigned v = in[pos] | (in[pos + 1] << 8);
            pos += 2;
            const std::int64_t distance = (v & 0x1FFF) + 1;
            const std::int64_t length = (v >> 13) + 3;
            if (distance > count) {
                result = kUnpackCorrupt;
                return false;
            }
            if constexpr (kDecode) {
                if (length > out_capacity - count) {
                    result = kUnpackNoRoom;
                    return false;
                }
                std::uint8_t* dst = out + count;
                const std::uint8_t* src = dst - distance;
                for (std::int64_t i = 0; i < length; ++i) dst[i] = src[i];
            }
            count += length;
        } else {
            if constexpr (kDecode) {
                if (count >= out_capacity) {
                    result = kUnpackNoRoom;
                    return false;
                }
                out[count] = in[pos];
            }
            ++pos;
            ++count;
        }
        if (count > INT32_MAX) {
            result = kUnpackTooLarge;
            return false;
        }
    }
    return true;
}

std::int32_t size_stream(const std::uint8_t* in, std::int32_t in_length) {
    std::int32_t pos = 0;
    std::int64_t count = 0;
    std::int32_t result = 0;
    const std::int32_t last_whole_group = in_length - kGroupInputMax;
    while (pos < in_length) {
        if (count >= kWindow) {
            while (pos <= last_whole_group) {
                const std::uint8_t* group = in + pos;
                const unsigned flags = group[0];
                if (flags == 0xFF) {
                    // Eight back-references: the commonest group by far in an
                    // image, and one whose length is known without counting bits.
                    count += 24 + (group[2] >> 5) + (group[4] >> 5) + (group[6] >> 5) + (group[8] >> 5) +
                             (group[10] >> 5) + (group[12] >> 5) + (group[14] >> 5) + (group[16] >> 5);
                    pos += kGroupInputMax;
                } else if (flags == 0) {
                    // Eight literals, and often a run of such groups.
                    do {
                        count += 8;
                        pos += 9;
                    } while (pos <= last_whole_group && in[pos] == 0);
                } else {
                    // The k-th back-reference, item j, has its second byte at 2 + j + k.
                    unsigned fields = 0;
                    int refs = 0;
                    for (unsigned rest = flags; rest != 0; ++refs, rest &= rest - 1) {
                        fields += group[2 + std::countr_zero(rest) + refs] >> 5;
                    }
                    count += 8 + 2 * refs + fields;
                    pos += 9 + refs;
                }
                if (count > INT32_MAX) return kUnpackTooLarge;
            }
            if (pos >= in_length) break;
        }
        if (!checked_group<false>(in, in_length, pos, nullptr, 0, count, result)) return result;
    }
    return static_cast<std::int32_t>(count);
}

// ---- the decoding pass's fast loop ----

// Inlined whatever the compiler's estimate: the fast loop keeps its cursors
// in registers only when every step of it is inlined.
#define PITWISE_ALWAYS_INLINE [[gnu::always_inline]] inline

constexpr std::uint64_t kEveryByte = UINT64_C(0x0101010101010101);
// The distance and length fields of four back-references read as one word.
constexpr std::uint64_t kDistanceFields = UINT64_C(0x1FFF1FFF1FFF1FFF);
constexpr std::uint64_t kLengthFields = UINT64_C(0x0007000700070007);

// The output length of eight back-references whose values are the eight
// 16-bit lanes of a and b: 24 plus their length fields.
PITWISE_ALWAYS_INLINE std::ptrdiff_t repeat_total(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t fields = ((a >> 13) & kLengthFields) + ((b >> 13) & kLengthFields);
    return 24 + static_cast<std::ptrdiff_t>((fields * UINT64_C(0x0001000100010001)) >> 48);
}

// `total` (24 to 80) copies of the byte in each byte of `fill`, in five
// 16-byte stores that end at the total at the latest.
PITWISE_ALWAYS_INLINE void repeat_fill(std::uint8_t* dst, std::uint64_t fill, std::ptrdiff_t total) {
    std::uint8_t block[16];
    std::memcpy(block, &fill, 8);
    std::memcpy(block + 8, &fill, 8);
    const std::ptrdiff_t last = total - 16;
    std::memcpy(dst, block, 16);
    std::memcpy(dst + std::min<std::ptrdiff_t>(16, last), block, 16);
    std::memcpy(dst + std::min<std::ptrdiff_t>(32, last), block, 16);
    std::memcpy(dst + std::min<std::ptrdiff_t>(48, last), block, 16);
    std::memcpy(dst + last, block, 16);
}

// Ten copies of the byte in each byte of `fill`.
PITWISE_ALWAYS_INLINE void repeat_ten(std::uint8_t* dst, std::uint64_t fill) {
    store_u64(dst, fill);
    store_u16(dst + 8, static_cast<std::uint16_t>(fill));
}

// One item of a mixed group, `mask` -1 for a back-reference and 0 for a
// literal: a 16-byte move from the input or from the output, its source
// chosen and its length sized by the mask. With kCheckDistance, `reach` is
// one less than the bytes written before the group: a back-reference whose
// distance is above it is checked against the bytes written before the
// item, and the item gives false when it reaches before `out`.
template <bool kCheckDistance>
PITWISE_ALWAYS_INLINE bool mixed_item(std::intptr_t mask, const std::uint8_t*& ip, std::uint8_t*& dst,
                                      const std::uint8_t* out, std::intptr_t reach) {
    const std::uint32_t v = load_u16le(ip);  // a literal's byte and the next, or a back-reference
    const std::intptr_t field = v & 0x1FFF;  // the distance less 1
    // A back-reference takes the careful way when this is negative: below
    // distance 10 (the longest length) its move would copy bytes that the
    // move itself writes, at 10 or more only past the item's end.
    std::intptr_t careful = field - (kLongestLength - 1);
    if constexpr (kCheckDistance) careful |= reach - field;
    if ((careful & mask) < 0) [[unlikely]] {
        const std::size_t distance = static_cast<std::size_t>(field) + 1;
        if constexpr (kCheckDistance) {
            if (distance > static_cast<std::size_t>(dst - out)) return false;
        }
        const std::ptrdiff_t length = (v >> 13) + 3;
        const std::uint8_t* src = dst - distance;
        if (distance == 1) {
            repeat_ten(dst, dst[-1] * kEveryByte);
        } else if (distance >= 8) {
            // The 2-byte move reads what the 8-byte move has just written.
            store_u64(dst, load_u64(src));
            store_u16(dst + 8, load_u16(src + 8));
        } else {
            for (std::ptrdiff_t i = 0; i < length; ++i) dst[i] = src[i];
        }
        dst += length;
        ip += 2;
        return true;
    }
    const auto wide_mask = static_cast<std::uintptr_t>(mask);
    const std::uintptr_t length = 1 + (((v >> 13) + 2) & wide_mask);
    // The source's address by the mask, as integers: for a literal the
    // back-reference's would-be address need not lie in any object.
    const auto in_addr = reinterpret_cast<std::uintptr_t>(ip);
    const auto back_addr = reinterpret_cast<std::uintptr_t>(dst) - 1 - static_cast<std::uintptr_t>(field);
    const auto* src = reinterpret_cast<const std::uint8_t*>(in_addr + ((back_addr - in_addr) & wide_mask));
    // Loaded whole before it is stored: source and destination may overlap.
    std::uint8_t moved[kMoveWidth];
    std::memcpy(moved, src, kMoveWidth);
    std::memcpy(dst, moved, kMoveWidth);
    dst += length;
    ip += 1 + (wide_mask & 1);
    return true;
}

// Item k's mask from its group's flag byte: -1 for a back-reference (bit k
// set), 0 for a literal.
template <int kItem>
PITWISE_ALWAYS_INLINE std::intptr_t item_mask(std::uint32_t flags) {
    return static_cast<std::int32_t>(flags << (31 - kItem)) >> 31;
}

template <bool kCheckDistance>
PITWISE_ALWAYS_INLINE bool mixed_group(std::uint32_t flags, const std::uint8_t*& ip, std::uint8_t*& dst,
                                       const std::uint8_t* out) {
    std::intptr_t reach = 0;
    if constexpr (kCheckDistance) reach = (dst - out) - 1;
    ++ip;
    bool ok = mixed_item<kCheckDistance>(item_mask<0>(flags), ip, dst, out, reach);
    ok &= mixed_item<kCheckDistance>(item_mask<1>(flags), ip, dst, out, reach);
    ok &= mixed_item<kCheckDistance>(item_mask<2>(flags), ip, dst, out, reach);
    ok &= mixed_item<kCheckDistance>(item_mask<3>(flags), ip, dst, out, reach);
    ok &= mixed_item<kCheckDistance>(item_mask<4>(flags), ip, dst, out, reach);
    ok &= mixed_item<kCheckDistance>(item_mask<5>(flags), ip, dst, out, reach);
    ok &= mixed_item<kCheckDistance>(item_mask<6>(flags), ip, dst, out, reach);
    ok &= mixed_item<kCheckDistance>(item_mask<7>(flags), ip, dst, out, reach);
    return ok;
}

// A group's length in the input for each flag byte: 9 plus its set bits.
struct GroupInputLength {
    std::uint8_t of[256];
};
constexpr GroupInputLength make_group_input_length() {
    GroupInputLength lengths{};
    for (unsigned flags = 0; flags < 256; ++flags) {
        lengths.of[flags] = static_cast<std::uint8_t>(9 + std::popcount(flags));
    }
    return lengths;
}
constexpr GroupInputLength kGroupInputLength = make_group_input_length();

// The fast loop. With kCheckDistance it runs until 8192 bytes are written
// (or the bounds stop it) and returns false for a distance that reaches
// before `out`; without, it needs 8192 bytes written.
template <bool kCheckDistance>
PITWISE_ALWAYS_INLINE bool fast_loop(const std::uint8_t*& ip_io, std::uint8_t*& op_io, const std::uint8_t* in_end,
                                     std::uint8_t* out, const std::uint8_t* out_end) {
    const std::uint8_t* ip = ip_io;
    std::uint8_t* op = op_io;
    bool ok = true;
    for (;;) {
        // The groups that surely meet the bounds: each takes at most 17 bytes
        // of input, and at most 80 of output.
        std::ptrdiff_t budget =
            std::min((in_end - ip - 2 * kGroupInputMax) / kGroupInputMax,
                     (out_end - op - (kGroupStoreMax - kGroupOutputMax)) / kGroupOutputMax);
        if constexpr (kCheckDistance) {
            if (op - out >= kWindow) break;
            // Each group gives at least 8 bytes: enough groups to reach 8192.
            budget = std::min<std::ptrdiff_t>(budget, (kWindow - (op - out) + 7) / 8);
        }
        if (budget <= 0) break;
        do {
            const unsigned flags = ip[0];
            if (flags == 0xFF) {
                std::uint64_t a = load_u64(ip + 1), b = load_u64(ip + 9);
                if (((a | b) & kDistanceFields) == 0) {
                    if (kCheckDistance && op == out) {  // distance 1 with nothing written
                        ok = false;
                        goto done;
                    }
                    const std::uint64_t fill = op[-1] * kEveryByte;
                    for (;;) {
                        const std::ptrdiff_t total = repeat_total(a, b);
                        repeat_fill(op, fill, total);
                        op += total;
                        ip += kGroupInputMax;
                        if (--budget == 0 || ip[0] != 0xFF) break;
                        a = load_u64(ip + 1);
                        b = load_u64(ip + 9);
                        if (((a | b) & kDistanceFields) != 0) break;
                    }
                    continue;
                }
            } else if (flags == 0) {
                store_u64(op, load_u64(ip + 1));
                ip += 9;
                op += 8;
                --budget;
                continue;
            }
            // The next group's place from the flag byte alone, so that finding it
            // does not wait for the items.
            const std::uint8_t* const next = ip + kGroupInputLength.of[flags];
            if (!mixed_group<kCheckDistance>(flags, ip, op, out)) {
                ok = false;
                goto done;
            }
            ip = next;
            --budget;
        } while (budget > 0);
    }
done:
    ip_io = ip;
    op_io = op;
    return ok;
}

// The decoding pass.
std::int32_t decode_stream(const std::uint8_t* in, std::int32_t in_length, std::uint8_t* out,
                           std::int32_t out_capacity) {
    const std::uint8_t* const in_end = in + in_length;
    const std::uint8_t* const out_end = out + out_capacity;
    const std::uint8_t* ip = in;
    std::uint8_t* op = out;
    if (!fast_loop<true>(ip, op, in_end, out, out_end)) return kUnpackCorrupt;
    // From here on no distance can reach before the start of the output.
    if (op - out >= kWindow) fast_loop<false>(ip, op, in_end, out, out_end);

    auto pos = static_cast<std::int32_t>(ip - in);
    std::int64_t count = op - out;
    std::int32_t result = 0;
    while (pos < in_length) {
        if (!checked_group<true>(in, in_length, pos, out, out_capacity, count, result)) return result;
    }
    return static_cast<std::int32_t>(count);
}

#undef PITWISE_ALWAYS_INLINE

}  // namespace

std::int32_t unpack_body(const std::uint8_t* input, std::int32_t input_length,
                         std::uint8_t* output, std::int32_t output_capacity) {
    if (input == nullptr || input_length <= 0) return 0;
    if (output == nullptr) return size_stream(input, input_length);
    if (output_capacity < 0) output_capacity = 0;
    const std::int32_t result = decode_stream(input, input_length, output, output_capacity);
    return result == kUnpackNoRoom ? kUnpackCorrupt : result;
}

std::int32_t unpack_body_summed(const std::uint8_t* input, std::int32_t input_length, std::uint8_t* output,
                                std::int32_t output_capacity, Checksum& sums) {
    if (input == nullptr || input_length <= 0) return 0;
    if (output_capacity < 0) output_capacity = 0;
    checksum_over(input, static_cast<std::size_t>(input_length), sums);
    return decode_stream(input, input_length, output, output_capacity);
}

}  // namespace pitwise
