#include "container/checksum_paths.hpp"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The AVX2 and AVX-512 paths: functions compiled for those instruction sets,
// called only where the processor reports them. On Windows only where the
// build has the assembler write every vector move in its unaligned form
// (PITWISE_UNALIGNED_VECTOR_MOVES): GCC there does not align the stack for
// the spills of 32- and 64-byte registers. Else that build keeps to SSE2.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && \
    (!defined(_WIN32) || defined(PITWISE_UNALIGNED_VECTOR_MOVES))
#define PITWISE_CHECKSUM_AVX 1
// GCC 12's AVX-512 intrinsics start their results from a deliberately
// undefined value, which it then reports as used uninitialized.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#pragma GCC diagnostic pop
#define PITWISE_TARGET_AVX2 __attribute__((target("avx2")))
#define PITWISE_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi2")))
#else
#define PITWISE_CHECKSUM_AVX 0
#endif

// How the vector paths take the rotating sum r = rotl3(r) + b, a serial
// chain of two dependent operations a byte:
//
// A left rotation by k within 16 bits multiplies by 2^k modulo 65535, and a
// 16-bit addition differs from the addition modulo 65535 only when it
// carries out of bit 15 (then it gives one less). So over a part of a few
// bytes b0..b(n-1), when none of its additions carries, r goes to
//   r * 8^n + K (mod 65535),  K = b0*8^(n-1) + ... + b(n-2)*8 + b(n-1),
// and over a block of parts the state after each part is a weighted prefix
// sum of the parts' K modulo 65535, plus the start state rotated: all parts
// at once, in the lanes of a vector, without waiting for r. Those states are
// predictions. Each part is then stepped exactly, byte by byte in its lane,
// from its predecessor's predicted end (the first part from the exact start
// state) and checked against its own predicted end. A carry can only make a
// check fail (as can the value 0, which modulo 65535 is also 0xFFFF), never
// make one pass wrongly: a part whose exact start state passes its check has
// an exact end. So up to the first failing part every prediction is exact,
// that part's exactly stepped end is the true state after it, and the next
// block starts right after it. The chain that carries r from block to block
// is one addition with end-around carry per block.
//
// Real bodies carry about once in 600 bytes. Bytes near 0xFF carry every 16
// bytes or so, and a block then gains little over the serial loop while it
// costs a mispredicted branch: the guard below sends such stretches to the
// serial loop.

namespace pitwise {
namespace {

std::uint16_t rotating_serial(const std::uint8_t* bytes, std::size_t count, std::uint16_t r) {
    for (std::size_t i = 0; i < count; ++i) r = static_cast<std::uint16_t>(std::rotl(r, 3) + bytes[i]);
    return r;
}

std::uint16_t bytes_serial(const std::uint8_t* bytes, std::size_t count, std::uint16_t sum) {
    for (std::size_t i = 0; i < count; ++i) sum = static_cast<std::uint16_t>(sum + bytes[i]);
    return sum;
}

#if defined(__SSE2__) || PITWISE_CHECKSUM_AVX
// After kGuardFailures failed checks within kGuardReach bytes, the next
// kGuardRun bytes go through the serial loop.
constexpr std::size_t kGuardReach = 256;
constexpr int kGuardFailures = 4;
constexpr std::size_t kGuardRun = 512;

class CarryGuard {
public:
    // A check failed and the next block would start at `pos` with state r:
    // the position to go on from, past a serial run where failures came
    // close together (r and byte_sum then advanced over it).
    std::size_t after_failure(const std::uint8_t* bytes, std::size_t count, std::size_t pos, std::uint16_t& r,
                              std::uint16_t* byte_sum = nullptr) {
        if (failures_ == 0 || pos - window_start_ > kGuardReach) {
            window_start_ = pos;
            failures_ = 0;
        }
        if (++failures_ < kGuardFailures) return pos;
        failures_ = 0;
        const std::size_t run = std::min(kGuardRun, count - pos);
        r = rotating_serial(bytes + pos, run, r);
        if (byte_sum != nullptr) *byte_sum = bytes_serial(bytes + pos, run, *byte_sum);
        return pos + run;
    }

private:
    std::size_t window_start_ = 0;
    int failures_ = 0;
};
#endif

#if defined(__SSE2__)
// SSE2: the rotating sum eight bytes at a time. Rotating a 16-bit value left by k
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
// The same lanes give the byte sum. (The later paths, below, restart after
// the failing part instead.)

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
// the two 64-bit lanes of byte_sums, and tells whether a check failed.
inline std::uint16_t rotating_sum_64(const std::uint8_t* p, std::uint16_t r, __m128i& byte_sums, bool& carried) {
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
    carried = agree != 0xFFFF;
    if (carried) [[unlikely]] {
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

Checksum sums_sse2(const std::uint8_t* bytes, std::size_t count, Checksum sums) {
    std::uint16_t r = sums.rotating_sum;
    std::uint16_t byte_sum = 0;
    __m128i byte_sums = _mm_setzero_si128();
    CarryGuard guard;
    std::size_t pos = 0;
    while (count - pos >= 64) {
        bool carried = false;
        r = rotating_sum_64(bytes + pos, r, byte_sums, carried);
        pos += 64;
        if (carried) [[unlikely]] pos = guard.after_failure(bytes, count, pos, r, &byte_sum);
    }
    alignas(16) std::uint64_t halves[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(halves), byte_sums);
    byte_sum = static_cast<std::uint16_t>(byte_sum + sums.byte_sum + halves[0] + halves[1]);
    return {bytes_serial(bytes + pos, count - pos, byte_sum), rotating_serial(bytes + pos, count - pos, r)};
}
#endif  // __SSE2__

#if PITWISE_CHECKSUM_AVX
// The AVX2 and AVX-512 blocks: one part of 8 bytes to each 32-bit lane, 8
// parts (64 bytes) with AVX2, 16 (128 bytes) with AVX-512. A lane holds its
// 16-bit state in its low half, its high half 0 (a 16-bit rotation of 0
// stays 0). The K of 4 bytes is b0*512 + b1*64 + b2*8 + b3, below 2^18, from
// two multiply-adds, and a part's K is rotl(K(first 4 bytes), 12) + K(last
// 4); 8^8 is 2^24, so part s of a block ends, with no carry, at
//   rotl(r, 8(s+1)) + Q(s),  Q(s) = sum over t <= s of rotl(K(t), 8(s-t))
// modulo 65535, a prefix sum in log2(parts) steps where only the first
// rotates (the later ones by multiples of 16). A block rotates r by a
// multiple of 16: the next block's r is r + Q(last).

// Multiply-add weights: byte 0 by 64, 1 by 8, 2 by 8, 3 by 1; then the
// first pair by 8 and the second by 1.
constexpr int kPairWeights = 0x01080840;
constexpr int kPartWeights = 0x00010008;

// A function `name`, compiled for `target`, that advances both sums over
// `count` bytes: the rotating sum `bytes_a_step` at a time by `block` (which
// sets `advanced` to what it covered), then by the serial loop for the rest;
// the byte sum by the serial loop, which the compiler vectorizes for the
// target. A macro, as a template cannot take the target, and `block` inlines
// only into a function compiled for it.
#define PITWISE_SUMS_IN_BLOCKS(name, target, bytes_a_step, block)                                  \
    target Checksum name(const std::uint8_t* bytes, std::size_t count, Checksum sums) {             \
        CarryGuard guard;                                                                          \
        std::uint16_t r = sums.rotating_sum;                                                       \
        std::size_t pos = 0;                                                                       \
        while (count - pos >= (bytes_a_step)) {                                                    \
            std::size_t advanced;                                                                  \
            r = block(bytes + pos, r, advanced);                                                   \
            pos += advanced;                                                                       \
            if (advanced != (bytes_a_step)) [[unlikely]] pos = guard.after_failure(bytes, count, pos, r); \
        }                                                                                          \
        return {bytes_serial(bytes, count, sums.byte_sum), rotating_serial(bytes + pos, count - pos, r)}; \
    }

// a + b modulo 65535 as the vector lanes take it: the carry out added back.
inline std::uint16_t add_end_around(std::uint16_t a, std::uint16_t b) {
    const std::uint32_t sum = std::uint32_t{a} + b;
    return static_cast<std::uint16_t>((sum & 0xFFFF) + (sum >> 16));
}

// ---- AVX2: 32-byte blocks ----

// (v & 0xFFFF) + (v >> 16) in each lane: modulo 65535, a value below 2^17 - 1 to 16 bits.
PITWISE_TARGET_AVX2 inline __m256i fold_256(__m256i v) {
    return _mm256_add_epi32(_mm256_and_si256(v, _mm256_set1_epi32(0xFFFF)), _mm256_srli_epi32(v, 16));
}
PITWISE_TARGET_AVX2 inline __m256i add_mod_256(__m256i a, __m256i b) { return fold_256(_mm256_add_epi32(a, b)); }
template <int kBits>
PITWISE_TARGET_AVX2 inline __m256i rotl_256(__m256i v) {
    return _mm256_or_si256(_mm256_slli_epi16(v, kBits), _mm256_srli_epi16(v, 16 - kBits));
}
// Lane i takes lane i - 1; lane 0 takes lane 0 of `first`.
PITWISE_TARGET_AVX2 inline __m256i up_one_256(__m256i v, __m256i first) {
    return _mm256_blend_epi32(_mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6)), first, 1);
}

// Each lane's 16-bit state rotated by 8, a swap of its two low bytes: in
// every lane or in the even lanes only.
PITWISE_TARGET_AVX2 inline __m256i rotl8_256(__m256i v, bool every_lane) {
    const __m256i all = _mm256_setr_epi32(0x03020001, 0x07060405, 0x0B0A0809, 0x0F0E0C0D, 0x03020001, 0x07060405,
                                          0x0B0A0809, 0x0F0E0C0D);
    const __m256i even = _mm256_setr_epi32(0x03020001, 0x07060504, 0x0B0A0809, 0x0F0E0D0C, 0x03020001, 0x07060504,
                                           0x0B0A0809, 0x0F0E0D0C);
    return _mm256_shuffle_epi8(v, every_lane ? all : even);
}
// Four exact steps of each lane's state over the 4 bytes of its lane of v.
PITWISE_TARGET_AVX2 inline __m256i four_steps_256(__m256i state, __m256i v) {
    // Bytes 1 and 2 of each lane moved to its bottom, the rest zero.
    const __m256i byte_1 = _mm256_setr_epi32(0x80808001, 0x80808005, 0x80808009, 0x8080800D, 0x80808001, 0x80808005,
                                             0x80808009, 0x8080800D);
    const __m256i byte_2 = _mm256_add_epi32(byte_1, _mm256_set1_epi32(1));
    state = _mm256_add_epi16(rotl_256<3>(state), _mm256_and_si256(v, _mm256_set1_epi32(0xFF)));
    state = _mm256_add_epi16(rotl_256<3>(state), _mm256_shuffle_epi8(v, byte_1));
    state = _mm256_add_epi16(rotl_256<3>(state), _mm256_shuffle_epi8(v, byte_2));
    return _mm256_add_epi16(rotl_256<3>(state), _mm256_srli_epi32(v, 24));
}

// The state after the 64 bytes at p from r, or after the parts up to the
// first that fails its check; `advanced` tells how many bytes it covers.
// Eight parts of 8 bytes, one to each 32-bit lane: 8^8 is 2^24, so part s
// ends, with no carry, at rotl(r, 8(s+1)) + Q(s), Q(s) = sum over t <= s of
// rotl(K(t), 8(s-t)) modulo 65535, and a rotation by 16 is none at all.
[[gnu::always_inline]] PITWISE_TARGET_AVX2 inline std::uint16_t block_avx2(const std::uint8_t* p, std::uint16_t r,
                                                                          std::size_t& advanced) {
    const __m256 low = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    const __m256 high = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)));
    // Lane s: the first and the second 4 bytes of part s (the 32-bit words
    // 2s and 2s + 1 of the block).
    const __m256i first = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(low, high, 0x88)), 0xD8);
    const __m256i second = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(low, high, 0xDD)), 0xD8);
    const __m256i zero = _mm256_setzero_si256();
    // K = b0*8^7 + ... + b7 modulo 65535: 8^7, 8^6, 8^5 and 8^4 are 2^5, 2^2,
    // 2^15 and 2^12 modulo 65535, so the first 4 bytes weigh
    // (32 b0 + 4 b1) + 4096 (8 b2 + b3), below 2^24, the second 8 (64 b4 +
    // 8 b5) + (8 b6 + b7), below 2^18.
    const __m256i first_k = _mm256_madd_epi16(_mm256_maddubs_epi16(first, _mm256_set1_epi32(0x01080420)),
                                              _mm256_set1_epi32(0x10000001));
    const __m256i second_k = _mm256_madd_epi16(_mm256_maddubs_epi16(second, _mm256_set1_epi32(kPairWeights)),
                                               _mm256_set1_epi32(kPartWeights));
    const __m256i k = fold_256(fold_256(_mm256_add_epi32(first_k, second_k)));
    // Q by the two prefix sums by parity, as the AVX-512 block takes it
    // (below): P over 4 parts at most, below 2^19; Q below 2^28, brought to
    // 0..65535 by two folds.
    __m256i sums_by_parity = _mm256_add_epi32(
        k, _mm256_blend_epi32(_mm256_permutevar8x32_epi32(k, _mm256_setr_epi32(0, 0, 0, 1, 2, 3, 4, 5)), zero, 3));
    sums_by_parity = _mm256_add_epi32(sums_by_parity, _mm256_permute2x128_si256(sums_by_parity, sums_by_parity, 0x08));
    const __m256i q = fold_256(fold_256(
        _mm256_add_epi32(sums_by_parity, _mm256_slli_epi32(up_one_256(sums_by_parity, zero), 8))));
    const __m256i start = _mm256_set1_epi32(r);
    const __m256i ends = add_mod_256(rotl8_256(start, false), q);
    const __m256i exact = four_steps_256(four_steps_256(up_one_256(ends, start), first), second);
    const auto agree = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(exact, ends))));
    if (agree == 0xFF) [[likely]] {
        advanced = 64;
        return add_end_around(r, static_cast<std::uint16_t>(_mm256_extract_epi16(q, 14)));
    }
    // The first part that failed (below 8): its exact end from its lane.
    const unsigned part = std::countr_one(agree) & 7;
    advanced = 8 * std::size_t{part + 1};
    const __m256i end = _mm256_permutevar8x32_epi32(exact, _mm256_set1_epi32(static_cast<int>(part)));
    return static_cast<std::uint16_t>(_mm256_cvtsi256_si32(end));
}

PITWISE_SUMS_IN_BLOCKS(sums_avx2, PITWISE_TARGET_AVX2, 64, block_avx2)


// ---- AVX-512: 128-byte blocks ----

// The sums over a block are taken in 32-bit lanes and brought down modulo
// 65535 only where a value could outgrow its lane: plain additions, which
// are quicker to wait for than an addition modulo 65535 at every step. The
// K of a part then comes from the two 4-byte halves' K, and the state after
// part s needs only two prefix sums of those K, one over the even parts and
// one over the odd (a rotation by 16 is none, so parts an even distance back
// add as they are and parts an odd distance back rotated by 8, which is
// multiplying by 256):
//   P(s) = K(s) + K(s - 2) + K(s - 4) + ...,  Q(s) = P(s) + 256 P(s - 1).

// (v & 0xFFFF) + (v >> 16) in each 32-bit lane: the same value modulo 65535,
// below 2^16 + 2^16 for any v.
PITWISE_TARGET_AVX512 inline __m512i fold_512(__m512i v) {
    return _mm512_add_epi32(_mm512_and_si512(v, _mm512_set1_epi32(0xFFFF)), _mm512_srli_epi32(v, 16));
}
template <int kBits>
PITWISE_TARGET_AVX512 inline __m512i rotl_512(__m512i v) {
    return _mm512_shldi_epi16(v, v, kBits);
}
// Lanes up by kLanes, lane i < kLanes taking lane 16 - kLanes + i of `low`.
template <int kLanes>
PITWISE_TARGET_AVX512 inline __m512i up_512(__m512i v, __m512i low) {
    return _mm512_alignr_epi32(v, low, 16 - kLanes);
}
// The K of the 4 bytes in each lane, b0*512 + b1*64 + b2*8 + b3, below 2^18.
PITWISE_TARGET_AVX512 inline __m512i four_byte_k_512(__m512i v) {
    return _mm512_madd_epi16(_mm512_maddubs_epi16(v, _mm512_set1_epi32(kPairWeights)), _mm512_set1_epi32(kPartWeights));
}
// Four exact steps of each lane's state over the 4 bytes of its lane of v.
PITWISE_TARGET_AVX512 inline __m512i four_steps_512(__m512i state, __m512i v) {
    // Bytes 1 and 2 of each lane moved to its bottom, the rest zero.
    const __m512i byte_1 = _mm512_set4_epi32(0x8080800D, 0x80808009, 0x80808005, 0x80808001);
    const __m512i byte_2 = _mm512_add_epi32(byte_1, _mm512_set1_epi32(1));
    state = _mm512_add_epi16(rotl_512<3>(state), _mm512_and_si512(v, _mm512_set1_epi32(0xFF)));
    state = _mm512_add_epi16(rotl_512<3>(state), _mm512_shuffle_epi8(v, byte_1));
    state = _mm512_add_epi16(rotl_512<3>(state), _mm512_shuffle_epi8(v, byte_2));
    return _mm512_add_epi16(rotl_512<3>(state), _mm512_srli_epi32(v, 24));
}

// Also adds the byte sums of the bytes it covers to the 64-bit lanes of
// `byte_sums`: a whole block's by two sums of absolute differences, the
// bytes up to a failed part's end one by one.
[[gnu::always_inline]] PITWISE_TARGET_AVX512 inline std::uint16_t block_avx512(const std::uint8_t* p,
                                                                              std::uint16_t r,
                                                                              std::size_t& advanced,
                                                                              __m512i& byte_sums) {
    const __m512i low = _mm512_loadu_si512(p);
    const __m512i high = _mm512_loadu_si512(p + 64);
    // Part s is the 32-bit words 2s and 2s + 1 of the block.
    const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i first = _mm512_permutex2var_epi32(low, even, high);
    const __m512i second = _mm512_permutex2var_epi32(low, _mm512_add_epi32(even, _mm512_set1_epi32(1)), high);
    const __m512i zero = _mm512_setzero_si512();
    // K = 8^4 K(first) + K(second): 8^4 is 2^12, times K(first) brought
    // below 2^16 + 4, and the sum brought below 2^17.
    const __m512i k = fold_512(_mm512_add_epi32(_mm512_slli_epi32(fold_512(four_byte_k_512(first)), 12),
                                                four_byte_k_512(second)));
    // P over 8 parts at most: below 2^20.
    __m512i sums_by_parity = _mm512_add_epi32(k, up_512<2>(k, zero));
    sums_by_parity = _mm512_add_epi32(sums_by_parity, up_512<4>(sums_by_parity, zero));
    sums_by_parity = _mm512_add_epi32(sums_by_parity, up_512<8>(sums_by_parity, zero));
    // Q below 2^29, brought to 0..65535 by two folds.
    const __m512i q = fold_512(fold_512(
        _mm512_add_epi32(sums_by_parity, _mm512_slli_epi32(up_512<1>(sums_by_parity, zero), 8))));
    // Part s ends at rotl(r, 8(s + 1)) + Q(s): r rotated by 8 for the even
    // parts, as it is for the odd.
    const __m512i start = _mm512_set1_epi32(r);
    const __m512i start_rotated = _mm512_mask_blend_epi32(0x5555, start, _mm512_set1_epi32(std::rotl(r, 8)));
    const __m512i ends = fold_512(_mm512_add_epi32(start_rotated, q));
    const __m512i exact = four_steps_512(four_steps_512(up_512<1>(ends, start), first), second);
    const unsigned agree = _mm512_cmpeq_epi32_mask(exact, ends);
    if (agree == 0xFFFF) [[likely]] {
        advanced = 128;
        byte_sums =
            _mm512_add_epi64(byte_sums, _mm512_add_epi64(_mm512_sad_epu8(low, zero), _mm512_sad_epu8(high, zero)));
        return add_end_around(r, static_cast<std::uint16_t>(_mm_extract_epi16(_mm512_extracti32x4_epi32(q, 3), 6)));
    }
    // The first part that failed (below 16): the bytes up to its end are
    // summed, and its exact end is taken from its lane, without a trip
    // through memory.
    const unsigned part = std::countr_one(agree) & 15;
    advanced = 8 * std::size_t{part + 1};
    const auto first_bytes = [](unsigned count) {  // a mask of the first 8 to 64 bytes
        return static_cast<__mmask64>(~std::uint64_t{0} >> (64 - count));
    };
    const __m512i covered_low = _mm512_maskz_mov_epi8(first_bytes(part < 8 ? 8 * (part + 1) : 64), low);
    const __m512i covered_high = part < 8 ? zero : _mm512_maskz_mov_epi8(first_bytes(8 * (part - 7)), high);
    byte_sums = _mm512_add_epi64(
        byte_sums, _mm512_add_epi64(_mm512_sad_epu8(covered_low, zero), _mm512_sad_epu8(covered_high, zero)));
    const __m512i end = _mm512_permutexvar_epi32(_mm512_set1_epi32(static_cast<int>(part)), exact);
    return static_cast<std::uint16_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(end)));
}

// The AVX-512 way: the byte sum taken in the blocks, the guard's serial
// runs and the rest by the serial loop.
PITWISE_TARGET_AVX512 Checksum sums_avx512(const std::uint8_t* bytes, std::size_t count, Checksum sums) {
    CarryGuard guard;
    std::uint16_t r = sums.rotating_sum;
    std::uint16_t byte_sum = sums.byte_sum;
    __m512i byte_sums = _mm512_setzero_si512();
    std::size_t pos = 0;
    while (count - pos >= 128) {
        std::size_t advanced;
        r = block_avx512(bytes + pos, r, advanced, byte_sums);
        pos += advanced;
        if (advanced != 128) [[unlikely]] pos = guard.after_failure(bytes, count, pos, r, &byte_sum);
    }
    byte_sum = static_cast<std::uint16_t>(byte_sum + _mm512_reduce_add_epi64(byte_sums));
    return {bytes_serial(bytes + pos, count - pos, byte_sum), rotating_serial(bytes + pos, count - pos, r)};
}

#undef PITWISE_SUMS_IN_BLOCKS
#endif  // PITWISE_CHECKSUM_AVX

}  // namespace

const char* checksum_path_name(ChecksumPath path) {
    switch (path) {
        case ChecksumPath::portable: return "portable";
        case ChecksumPath::sse2: return "sse2";
        case ChecksumPath::avx2: return "avx2";
        case ChecksumPath::avx512: return "avx512";
    }
    return "?";
}

bool checksum_path_runs(ChecksumPath path) {
    switch (path) {
        case ChecksumPath::portable: return true;
        case ChecksumPath::sse2:
#if defined(__SSE2__)
            return true;
#else
            return false;
#endif
        case ChecksumPath::avx2:
        case ChecksumPath::avx512:
#if PITWISE_CHECKSUM_AVX
            __builtin_cpu_init();
            if (path == ChecksumPath::avx2) return __builtin_cpu_supports("avx2");
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vbmi2");
#else
            return false;
#endif
    }
    return false;
}

ChecksumPath fastest_checksum_path() {
    for (const ChecksumPath path : {ChecksumPath::avx512, ChecksumPath::avx2, ChecksumPath::sse2}) {
        if (checksum_path_runs(path)) return path;
    }
    return ChecksumPath::portable;
}

void checksum_over(const std::uint8_t* bytes, std::size_t count, Checksum& sums, ChecksumPath path) {
    switch (path) {
#if PITWISE_CHECKSUM_AVX
        case ChecksumPath::avx512: sums = sums_avx512(bytes, count, sums); return;
        case ChecksumPath::avx2: sums = sums_avx2(bytes, count, sums); return;
#endif
#if defined(__SSE2__)
        case ChecksumPath::sse2: sums = sums_sse2(bytes, count, sums); return;
#endif
        default:
            sums.rotating_sum = rotating_serial(bytes, count, sums.rotating_sum);
            sums.byte_sum = bytes_serial(bytes, count, sums.byte_sum);
            return;
    }
}

void checksum_over(const std::uint8_t* bytes, std::size_t count, Checksum& sums) {
    checksum_over(bytes, count, sums, fastest_checksum_path());
}

}  // namespace pitwise
