#include "container/unpack.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
// - Decoding pass. While a whole group and one more lie in the input and the
//   output has room for the largest group (80 bytes), the group is decoded
//   without per-item bound checks, and, once 8192 bytes are written, without
//   distance checks. A back-reference at distance 8 or more is copied in two
//   moves (8 bytes, then 2); at distance 1 the byte is repeated by two
//   stores; distances 2 to 7, where a wide move would read bytes the copy has
//   not yet written, are copied byte by byte. The wide stores write 10 bytes,
//   up to 7 past the item's end: the following items overwrite them, and the
//   whole group that must still follow in the input writes at least 8 more,
//   so for a stream that decodes nothing is left written past its count.
namespace pitwise {
namespace {

constexpr std::int64_t kWindow = 8192;           // the largest distance
constexpr std::int32_t kGroupInputMax = 17;      // a flag byte and eight back-references
constexpr std::int32_t kGroupOutputMax = 8 * 10;  // eight back-references of length 10

std::uint64_t load_u64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void store_u64(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, sizeof v); }
// The little-endian value of two bytes, in one load where the machine is
// little-endian.
unsigned load_u16le(const std::uint8_t* p) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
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

constexpr std::uint64_t kEveryByte = UINT64_C(0x0101010101010101);

// One back-reference of the fast loop: copies its bytes to dst as a
// byte-by-byte copy would and advances dst. `fill` holds the byte before dst
// in each of its eight bytes: what a distance of 1 repeats, kept in a register
// so that a run of repeats is not a chain of store-to-load round trips. With
// kCheckDistance, a distance reaching before `out` gives false.
template <bool kCheckDistance>
inline bool fast_reference(const std::uint8_t* item, std::uint8_t*& dst, const std::uint8_t* out,
                           std::uint64_t& fill) {
    const unsigned v = load_u16le(item);
    const std::ptrdiff_t distance = (v & 0x1FFF) + 1;
    const std::ptrdiff_t length = (v >> 13) + 3;
    if constexpr (kCheckDistance) {
        if (distance > dst - out) return false;
    }
    if (distance == 1) {
        store_u64(dst, fill);
        std::memcpy(dst + 8, &fill, 2);
    } else {
        const std::uint8_t* src = dst - distance;
        if (distance >= 8) {
            // The second move may read what the first has just written
            // (distance 8 or 9), which is what a byte-by-byte copy reads too.
            store_u64(dst, load_u64(src));
            std::memcpy(dst + 8, src + 8, 2);
        } else {
            for (std::ptrdiff_t i = 0; i < length; ++i) dst[i] = src[i];
        }
        fill = dst[length - 1] * kEveryByte;
    }
    dst += length;
    return true;
}

// One whole group of the fast loop, from its flag byte at `in`. The caller
// has made sure that all seventeen bytes it may take lie in the input and
// that 80 bytes of output are free at dst.
template <bool kCheckDistance>
inline bool fast_group(const std::uint8_t*& in, std::uint8_t*& dst, const std::uint8_t* out,
                       std::uint64_t& fill) {
    unsigned flags = *in++;
    if (flags == 0xFF) {
        for (int k = 0; k < 8; ++k) {
            if (!fast_reference<kCheckDistance>(in + 2 * k, dst, out, fill)) return false;
        }
        in += 16;
        return true;
    }
    if (flags == 0) {
        store_u64(dst, load_u64(in));
        fill = in[7] * kEveryByte;
        in += 8;
        dst += 8;
        return true;
    }
    for (int item = 0; item < 8; ++item, flags >>= 1) {
        if (flags & 1) {
            if (!fast_reference<kCheckDistance>(in, dst, out, fill)) return false;
            in += 2;
        } else {
            fill = *in * kEveryByte;
            *dst++ = *in++;
        }
    }
    return true;
}

// The checksum over the input, taken beside the decoding pass. Its cursor
// moves a fixed 16 bytes per group (a loop the compiler unrolls, with no exit
// branch to mispredict), running ahead of or behind the decoder as the groups'
// lengths fall, so that the sums' serial chain overlaps the decoder's work;
// finish() takes whatever input is left. Without kSum it does nothing.
template <bool kSum>
class InputSums {
public:
    InputSums(const std::uint8_t* in, const std::uint8_t* in_end, Checksum* sums)
        : at_(in), end_(in_end), sums_(sums) {
        if constexpr (kSum) {
            byte_sum_ = sums->byte_sum;
            rotating_sum_ = sums->rotating_sum;
        }
    }
    void step() {
        if constexpr (kSum) {
            if (end_ - at_ >= kStep) {
                checksum_update(at_, kStep, byte_sum_, rotating_sum_);
                at_ += kStep;
            }
        }
    }
    void finish() {
        if constexpr (kSum) {
            checksum_update(at_, end_ - at_, byte_sum_, rotating_sum_);
            sums_->byte_sum = byte_sum_;
            sums_->rotating_sum = rotating_sum_;
        }
    }

private:
    static constexpr std::ptrdiff_t kStep = 16;
    const std::uint8_t* at_;
    const std::uint8_t* end_;
    Checksum* sums_;
    std::uint16_t byte_sum_ = 0;
    std::uint16_t rotating_sum_ = 0;
};

// The decoding pass; with kSum, also the checksum over the whole input,
// whatever the result.
template <bool kSum>
std::int32_t decode_stream(const std::uint8_t* in, std::int32_t in_length, std::uint8_t* out,
                           std::int32_t out_capacity, Checksum* sums) {
    const std::uint8_t* const in_end = in + in_length;
    const std::uint8_t* const out_end = out + out_capacity;
    const std::uint8_t* ip = in;
    std::uint8_t* op = out;
    std::uint64_t fill = 0;
    InputSums<kSum> input_sums(in, in_end, sums);
    // A whole group and one more in the input, room for the largest group in
    // the output.
    const auto room = [&] { return in_end - ip >= 2 * kGroupInputMax && out_end - op >= kGroupOutputMax; };
    while (room() && op - out < kWindow) {
        if (!fast_group<true>(ip, op, out, fill)) {
            input_sums.finish();
            return kUnpackCorrupt;
        }
        input_sums.step();
    }
    // From here on no distance can reach before the start of the output.
    while (room()) {
        fast_group<false>(ip, op, out, fill);
        input_sums.step();
    }
    input_sums.finish();

    auto pos = static_cast<std::int32_t>(ip - in);
    std::int64_t count = op - out;
    std::int32_t result = 0;
    while (pos < in_length) {
        if (!checked_group<true>(in, in_length, pos, out, out_capacity, count, result)) return result;
    }
    return static_cast<std::int32_t>(count);
}

}  // namespace

std::int32_t unpack_body(const std::uint8_t* input, std::int32_t input_length,
                         std::uint8_t* output, std::int32_t output_capacity) {
    if (input == nullptr || input_length <= 0) return 0;
    if (output == nullptr) return size_stream(input, input_length);
    if (output_capacity < 0) output_capacity = 0;
    const std::int32_t result = decode_stream<false>(input, input_length, output, output_capacity, nullptr);
    return result == kUnpackNoRoom ? kUnpackCorrupt : result;
}

std::int32_t unpack_body_summed(const std::uint8_t* input, std::int32_t input_length, std::uint8_t* output,
                                std::int32_t output_capacity, Checksum& sums) {
    if (input == nullptr || input_length <= 0) return 0;
    if (output_capacity < 0) output_capacity = 0;
    return decode_stream<true>(input, input_length, output, output_capacity, &sums);
}

}  // namespace pitwise
