#include "container/unpack.hpp"

#include "container/run_state.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Whether the build can run the checksum on a thread of its own: not the web
// build without pthreads, nor a libstdc++ without a thread model, nor
// Windows, where the MinGW standard library's std::atomic wait (which has no
// futex to stand on there) left runs hanging under Wine.
#if (defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)) || \
    (defined(__GLIBCXX__) && !defined(_GLIBCXX_HAS_GTHREADS)) || defined(_WIN32)
#define PITWISE_CHECKSUM_THREAD 0
#else
#define PITWISE_CHECKSUM_THREAD 1
#include <atomic>
#include <chrono>
#include <new>
#include <thread>
#endif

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
//   many groups surely meet both bounds and counts them down. Until 8192
//   bytes are written it also checks each back-reference's distance against
//   the bytes written; after that no distance can reach before the output.
//   What each kind of group reads and writes:
//   * Eight back-references at distance 1 (the runs of an image's empty
//     areas): one fill of the byte before the group, of the group's total
//     length (24 to 80), in five 16-byte stores placed so that they overlap
//     below 80: nothing is written past the group's end. A run of such
//     groups keeps the fill byte in a register.
//   * Eight literals: one 8-byte move from the input.
//   * Any other group, item by item without a branch on the item's kind: an
//     item is a copy of 10 bytes (an 8-byte and a 2-byte move) from its
//     source, the input for a literal (of which the first byte counts), the
//     output `distance` bytes back for a back-reference, and the output
//     advances by the item's length. Item k starts at most 10k bytes into
//     the group, so its stores end within the group's 80 free bytes, and the
//     literal's source ends at most 26 bytes past the flag byte, inside the
//     51. At distance 8 or 9 the 2-byte move reads what the 8-byte move has
//     just written, as a byte-by-byte copy reads it. A back-reference at a
//     distance below 8 would read bytes the 8-byte move has not written yet:
//     it takes the careful way (distance 1 as a fill of the byte before it,
//     2 to 7 byte by byte), a branch that a dense image takes for about one
//     item in twenty-five.
//   The moves write up to 9 bytes past an item's end. Later items overwrite
//   them, and the two whole groups that must still follow in the input
//   decode to at least 16 more bytes, so for a stream that decodes nothing is
//   left written past its count; for one that fails, nothing is written past
//   the capacity.
// - The trailer's checksum (unpack_body_summed). Its rotating sum is a
//   serial chain, r = rotl3(r) + b for every byte: two dependent operations
//   a byte, which take longer than the whole decoding pass above and which,
//   woven into it, only slow it down (the decoder leaves no issue slots
//   idle), so it is taken in a pass of its own that steps eight bytes at a
//   time (below, before decode_stream). The byte sum goes with it. With a
//   RunContext, a large input's checksum is taken on the context's checksum
//   thread at the same time as the decoding pass (at the end of the file).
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

// ---- the trailer's sums over the stored bytes ----

std::uint16_t rotating_sum_over(const std::uint8_t* bytes, std::ptrdiff_t count, std::uint16_t sum) {
    for (std::ptrdiff_t i = 0; i < count; ++i) sum = static_cast<std::uint16_t>(std::rotl(sum, 3) + bytes[i]);
    return sum;
}

std::uint16_t byte_sum_over(const std::uint8_t* bytes, std::ptrdiff_t count, std::uint16_t sum) {
    for (std::ptrdiff_t i = 0; i < count; ++i) sum = static_cast<std::uint16_t>(sum + bytes[i]);
    return sum;
}

#if defined(__SSE2__)
// The rotating sum eight bytes at a time. Rotating a 16-bit value left by k
// multiplies it by 2^k modulo 65535, and a 16-bit addition that carries out
// of bit 15 gives one less than the same addition modulo 65535. So over
// eight bytes b0..b7, when none of its eight additions carries out, the sum
// goes from r to
//   rotl8(r) + K (mod 65535), K = b0*2^21 + b1*2^18 + ... + b6*2^3 + b7,
// an addition with end-around carry: three dependent operations for eight
// bytes. A block of 64 bytes is eight such segments: their K are taken side
// by side in the eight 16-bit lanes of a vector, the chain steps through the
// segments, and the lanes then recompute every segment exactly, byte by
// byte, from the chain's value at its start. Where a lane's end is not the
// chain's next value (a carry, about one block in ten of a dense image, or
// the value 0 that modulo 65535 is also 0xFFFF), the chain held up to that
// segment's start, and the lane's exact end takes the chain on from there.
// The same lanes give the byte sum.

inline __m128i rotl3_lanes(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 3), _mm_srli_epi16(v, 13)); }
template <int kBits>
inline __m128i rotl_lanes(__m128i v) {
    return _mm_or_si128(_mm_slli_epi16(v, kBits), _mm_srli_epi16(v, 16 - kBits));
}
// a + b modulo 65535 in each lane (0 may come out as 0xFFFF).
inline __m128i add_mod_65535(__m128i a, __m128i b) {
    const __m128i sum = _mm_add_epi16(a, b);
    const __m128i bias = _mm_set1_epi16(-32768);  // unsigned order through signed compares
    const __m128i carried = _mm_cmpgt_epi16(_mm_xor_si128(a, bias), _mm_xor_si128(sum, bias));
    return _mm_sub_epi16(sum, carried);
}

// The rotating sum after the 64 bytes at p, from r; adds their byte sum to
// the two 64-bit lanes of byte_sums.
inline std::uint16_t rotating_sum_64(const std::uint8_t* p, std::uint16_t r, __m128i& byte_sums) {
    const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    const __m128i zero = _mm_setzero_si128();
    byte_sums = _mm_add_epi64(byte_sums, _mm_add_epi64(_mm_add_epi64(_mm_sad_epu8(x0, zero), _mm_sad_epu8(x1, zero)),
                                                      _mm_add_epi64(_mm_sad_epu8(x2, zero), _mm_sad_epu8(x3, zero))));
    // Byte i of each segment s into lane s of column[i] (an 8 by 8 transpose).
    const __m128i p0 = _mm_unpacklo_epi8(x0, _mm_srli_si128(x0, 8));
    const __m128i p1 = _mm_unpacklo_epi8(x1, _mm_srli_si128(x1, 8));
    const __m128i p2 = _mm_unpacklo_epi8(x2, _mm_srli_si128(x2, 8));
    const __m128i p3 = _mm_unpacklo_epi8(x3, _mm_srli_si128(x3, 8));
    const __m128i q0 = _mm_unpacklo_epi16(p0, p1), q1 = _mm_unpackhi_epi16(p0, p1);
    const __m128i q2 = _mm_unpacklo_epi16(p2, p3), q3 = _mm_unpackhi_epi16(p2, p3);
    const __m128i w0 = _mm_unpacklo_epi32(q0, q2), w1 = _mm_unpackhi_epi32(q0, q2);
    const __m128i w2 = _mm_unpacklo_epi32(q1, q3), w3 = _mm_unpackhi_epi32(q1, q3);
    const __m128i column[8] = {_mm_unpacklo_epi8(w0, zero), _mm_unpackhi_epi8(w0, zero),
                               _mm_unpacklo_epi8(w1, zero), _mm_unpackhi_epi8(w1, zero),
                               _mm_unpacklo_epi8(w2, zero), _mm_unpackhi_epi8(w2, zero),
                               _mm_unpacklo_epi8(w3, zero), _mm_unpackhi_epi8(w3, zero)};
    // K of each segment. 2^21, 2^18 and 2^6 to 2^0 are 2^5, 2^2 and 2^6 to
    // 2^0 modulo 65535: five terms whose sum stays below 2^16. 2^15, 2^12 and
    // 2^9 wrap: rotations.
    const __m128i unwrapped =
        _mm_add_epi16(_mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(column[0], 5), _mm_slli_epi16(column[1], 2)),
                                    _mm_add_epi16(_mm_slli_epi16(column[5], 6), _mm_slli_epi16(column[6], 3))),
                      column[7]);
    __m128i k = add_mod_65535(unwrapped, rotl_lanes<15>(column[2]));
    k = add_mod_65535(k, rotl_lanes<12>(column[3]));
    k = add_mod_65535(k, rotl_lanes<9>(column[4]));
    alignas(16) std::uint16_t segment_k[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(segment_k), k);
    // The chain, and its value at each segment's start into `starts`.
    __m128i starts = _mm_cvtsi32_si128(r);
    std::uint16_t x = r;
    const auto step = [&](int segment) {
        std::uint16_t sum;
        const bool carried = __builtin_add_overflow(std::rotl(x, 8), segment_k[segment], &sum);
        x = static_cast<std::uint16_t>(sum + carried);  // the carry out added back
    };
    step(0);
    starts = _mm_insert_epi16(starts, x, 1);
    step(1);
    starts = _mm_insert_epi16(starts, x, 2);
    step(2);
    starts = _mm_insert_epi16(starts, x, 3);
    step(3);
    starts = _mm_insert_epi16(starts, x, 4);
    step(4);
    starts = _mm_insert_epi16(starts, x, 5);
    step(5);
    starts = _mm_insert_epi16(starts, x, 6);
    step(6);
    starts = _mm_insert_epi16(starts, x, 7);
    step(7);
    const __m128i ends = _mm_insert_epi16(_mm_srli_si128(starts, 2), x, 7);
    // Every segment exactly, from the chain's value at its start.
    const auto exactly_from = [&](__m128i from) {
        for (const __m128i& byte : column) from = _mm_add_epi16(rotl3_lanes(from), byte);
        return from;
    };
    __m128i exact = exactly_from(starts);
    auto agree = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(exact, ends)));  // two bits a lane
    if (agree != 0xFFFF) [[unlikely]] {
        // Up to the first segment that disagrees the chain held, and that
        // segment's exact end is the true start of the next: the chain goes
        // on from there and the rest is checked again, until all agree.
        alignas(16) std::uint16_t start_of[8], exact_end[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(start_of), starts);
        do {
            _mm_store_si128(reinterpret_cast<__m128i*>(exact_end), exact);
            const int wrong = std::countr_one(agree) / 2;
            x = exact_end[wrong];
            for (int segment = wrong + 1; segment < 8; ++segment) {
                start_of[segment] = x;
                step(segment);
            }
            starts = _mm_load_si128(reinterpret_cast<const __m128i*>(start_of));
            exact = exactly_from(starts);
            const __m128i next = _mm_insert_epi16(_mm_srli_si128(starts, 2), x, 7);
            agree = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(exact, next))) |
                    ((1u << (2 * wrong + 2)) - 1);
        } while (agree != 0xFFFF);
    }
    return x;
}
#endif

// Advances both sums over the `length` bytes at `in`, as checksum_update does.
void sum_input(const std::uint8_t* in, std::int32_t length, Checksum& sums) {
    std::uint16_t rotating = sums.rotating_sum;
    std::uint16_t byte_sum = sums.byte_sum;
    std::int32_t done = 0;
#if defined(__SSE2__)
    __m128i byte_sums = _mm_setzero_si128();
    for (; length - done >= 64; done += 64) rotating = rotating_sum_64(in + done, rotating, byte_sums);
    alignas(16) std::uint64_t halves[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(halves), byte_sums);
    byte_sum = static_cast<std::uint16_t>(byte_sum + halves[0] + halves[1]);
#endif
    sums.rotating_sum = rotating_sum_over(in + done, length - done, rotating);
    sums.byte_sum = byte_sum_over(in + done, length - done, byte_sum);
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

// One item of a mixed group, `reference` being its flag bit: a 10-byte copy
// from the input or from the output, chosen and sized by masks. False: with
// kCheckDistance, a distance reaches before `out`.
template <bool kCheckDistance>
PITWISE_ALWAYS_INLINE bool mixed_item(unsigned reference, const std::uint8_t*& ip, std::uint8_t*& dst,
                                      const std::uint8_t* out) {
    const unsigned v = load_u16le(ip);  // a literal's byte and the next, or a back-reference
    const unsigned distance = (v & 0x1FFF) + 1;
    unsigned careful = (distance - 8) >> 31;  // 1 below distance 8
    if constexpr (kCheckDistance) careful |= static_cast<unsigned>(distance > static_cast<std::size_t>(dst - out));
    if (careful & reference) [[unlikely]] {
        if constexpr (kCheckDistance) {
            if (distance > static_cast<std::size_t>(dst - out)) return false;
        }
        const std::ptrdiff_t length = (v >> 13) + 3;
        if (distance == 1) {
            const std::uint64_t fill = dst[-1] * kEveryByte;
            store_u64(dst, fill);
            store_u16(dst + 8, static_cast<std::uint16_t>(fill));
        } else {
            const std::uint8_t* src = dst - distance;
            for (std::ptrdiff_t i = 0; i < length; ++i) dst[i] = src[i];
        }
        dst += length;
        ip += 2;
        return true;
    }
    const std::uintptr_t mask = 0 - static_cast<std::uintptr_t>(reference);
    const std::uintptr_t length = 1 + (((v >> 13) + 2) & mask);
    // The source's address by the mask, as integers: for a literal the
    // back-reference's would-be address need not lie in any object.
    const auto in_addr = reinterpret_cast<std::uintptr_t>(ip);
    const auto back_addr = reinterpret_cast<std::uintptr_t>(dst) - distance;
    const auto* src = reinterpret_cast<const std::uint8_t*>(in_addr + ((back_addr - in_addr) & mask));
    store_u64(dst, load_u64(src));
    store_u16(dst + 8, load_u16(src + 8));
    dst += length;
    ip += 1 + reference;
    return true;
}

template <bool kCheckDistance>
PITWISE_ALWAYS_INLINE bool mixed_group(unsigned flags, const std::uint8_t*& ip, std::uint8_t*& dst,
                                       const std::uint8_t* out) {
    ++ip;
    bool ok = mixed_item<kCheckDistance>(flags & 1, ip, dst, out);
    ok &= mixed_item<kCheckDistance>((flags >> 1) & 1, ip, dst, out);
    ok &= mixed_item<kCheckDistance>((flags >> 2) & 1, ip, dst, out);
    ok &= mixed_item<kCheckDistance>((flags >> 3) & 1, ip, dst, out);
    ok &= mixed_item<kCheckDistance>((flags >> 4) & 1, ip, dst, out);
    ok &= mixed_item<kCheckDistance>((flags >> 5) & 1, ip, dst, out);
    ok &= mixed_item<kCheckDistance>((flags >> 6) & 1, ip, dst, out);
    ok &= mixed_item<kCheckDistance>((flags >> 7) & 1, ip, dst, out);
    return ok;
}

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
            std::min((in_end - ip - 2 * kGroupInputMax) / kGroupInputMax, (out_end - op) / kGroupOutputMax);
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
            if (!mixed_group<kCheckDistance>(flags, ip, op, out)) {
                ok = false;
                goto done;
            }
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
    sum_input(input, input_length, sums);
    return decode_stream(input, input_length, output, output_capacity);
}

// ---- the checksum thread ----
//
// One job at a time, handed over through `state_`: the caller writes the
// job, then stores kJob; the thread takes the sums over the whole input,
// stores them, then kDone; the caller reads them and stores kIdle. Each side
// waits for the other by spinning a while (the thread's next job usually
// follows within microseconds, and a sleeping thread takes tens of them to
// wake), then by std::atomic::wait. A side notifies only when the other has
// said it sleeps: a store, then a load of the other's flag, both sequentially
// consistent, so that either the sleeper sees the new state before it waits
// or the notifier sees that it sleeps.

#if PITWISE_CHECKSUM_THREAD
class ChecksumThread {
public:
    ChecksumThread() : thread_([this] { run(); }) {}
    ChecksumThread(const ChecksumThread&) = delete;
    ChecksumThread& operator=(const ChecksumThread&) = delete;
    ~ChecksumThread() {
        hand_over(kQuit, thread_sleeps_);
        thread_.join();
    }

    void start(const std::uint8_t* input, std::int32_t length, const Checksum& sums) {
        input_ = input;
        length_ = length;
        sums_ = sums;
        hand_over(kJob, thread_sleeps_);
    }
    // Waits for the job's end; the sums over the whole input.
    Checksum finish() {
        await_change(kJob, caller_sleeps_);
        const Checksum sums = sums_;
        state_.store(kIdle, std::memory_order_relaxed);
        return sums;
    }

private:
    enum State : unsigned { kIdle, kJob, kDone, kQuit };
    // How long a side spins before it sleeps.
    static constexpr std::chrono::microseconds kSpinTime{200};

    void run() {
        for (;;) {
            const unsigned state = await_change(kIdle, thread_sleeps_);
            if (state == kQuit) return;
            if (state == kJob) {
                sum_input(input_, length_, sums_);
                hand_over(kDone, caller_sleeps_);
            }
            // After kDone, the caller's kIdle or kQuit.
            while (state_.load(std::memory_order_acquire) == kDone) await_change(kDone, thread_sleeps_);
        }
    }

    void hand_over(unsigned state, std::atomic<bool>& other_sleeps) {
        state_.store(state, std::memory_order_seq_cst);
        if (other_sleeps.load(std::memory_order_seq_cst)) state_.notify_all();
    }
    // The state once it is no longer `from`.
    unsigned await_change(unsigned from, std::atomic<bool>& sleeps) {
        const auto deadline = std::chrono::steady_clock::now() + kSpinTime;
        for (;;) {
            for (int i = 0; i < 64; ++i) {
                const unsigned state = state_.load(std::memory_order_acquire);
                if (state != from) return state;
                pause();
            }
            if (std::chrono::steady_clock::now() >= deadline) break;
        }
        sleeps.store(true, std::memory_order_seq_cst);
        unsigned state;
        while ((state = state_.load(std::memory_order_seq_cst)) == from) state_.wait(from, std::memory_order_seq_cst);
        sleeps.store(false, std::memory_order_relaxed);
        return state;
    }
    static void pause() {
#if defined(__SSE2__)
        _mm_pause();
#endif
    }

    alignas(64) std::atomic<unsigned> state_{kIdle};
    std::atomic<bool> thread_sleeps_{false};
    std::atomic<bool> caller_sleeps_{false};
    const std::uint8_t* input_ = nullptr;
    std::int32_t length_ = 0;
    Checksum sums_;
    alignas(64) std::thread thread_;  // last: it starts once the rest is built
};
#else
class ChecksumThread {};
#endif

void ChecksumThreadDeleter::operator()(ChecksumThread* thread) const noexcept { delete thread; }

ChecksumThread* RunContext::State::checksum_thread() {
#if PITWISE_CHECKSUM_THREAD
    if (!checksum_thread_tried_) {
        checksum_thread_tried_ = true;
        try {
            checksum_thread_.reset(new ChecksumThread);
        } catch (...) {  // no memory, or no thread to be had: the sums stay on this thread
            checksum_thread_.reset();
        }
    }
#else
    checksum_thread_tried_ = true;  // nothing to start: the sums stay on this thread
#endif
    return checksum_thread_.get();
}

std::int32_t unpack_body_summed(const std::uint8_t* input, std::int32_t input_length, std::uint8_t* output,
                                std::int32_t output_capacity, Checksum& sums, RunContext& context) {
#if PITWISE_CHECKSUM_THREAD
    if (input != nullptr && input_length >= kSummedOnThreadMinimum) {
        if (ChecksumThread* thread = run_state(context).checksum_thread()) {
            if (output_capacity < 0) output_capacity = 0;
            thread->start(input, input_length, sums);
            const std::int32_t result = decode_stream(input, input_length, output, output_capacity);
            sums = thread->finish();
            return result;
        }
    }
#else
    (void)context;
#endif
    return unpack_body_summed(input, input_length, output, output_capacity, sums);
}

}  // namespace pitwise
