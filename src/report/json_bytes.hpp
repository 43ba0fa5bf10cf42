// Tests of a JSON string's bytes, eight or sixteen at a time: whether they
// are plain, written as they are (printable ASCII but the quote and the
// backslash), and the bytes of a short text gathered in one word for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pitwise::json_bytes {

// A byte written as it is, one of a run copied at once: printable ASCII but
// the quote and the backslash. Every other byte goes through the escapes.
constexpr bool plain_json_byte(unsigned char b) { return b >= 0x20 && b < 0x80 && b != '"' && b != '\\'; }

constexpr std::uint64_t kEachByte = 0x0101010101010101u;

// Whether the eight bytes of `word` are all plain (the test above, made on
// the eight at once: a high bit, a byte below 0x20, a quote or a backslash).
constexpr bool plain_json_word(std::uint64_t word) {
    const auto has_zero_byte = [](std::uint64_t w) { return (w - kEachByte) & ~w & (kEachByte * 0x80); };
    const std::uint64_t below_space = (word - kEachByte * 0x20) & ~word;
    return ((word | below_space) & (kEachByte * 0x80)) == 0 && has_zero_byte(word ^ (kEachByte * '"')) == 0 &&
           has_zero_byte(word ^ (kEachByte * '\\')) == 0;
}

// Whether the bytes of two words are all plain: plain_json_word of each,
// with SSE2 where the processor has it in every case (x86-64) in one test
// of sixteen bytes: a byte below 0x20 or from 0x80 on is below 0x20 as a
// signed byte.
inline bool plain_json_words(std::uint64_t first, std::uint64_t second) {
#if defined(__SSE2__)
    const __m128i bytes = _mm_set_epi64x(static_cast<long long>(second), static_cast<long long>(first));
    const __m128i odd = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))),
                                     _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)));
    return _mm_movemask_epi8(odd) == 0;
#else
    return plain_json_word(first) && plain_json_word(second);
#endif
}

// The bytes of a text shorter than eight as one word for plain_json_word:
// every byte of the text is in it, some of them twice (the test looks at
// each byte alone), and nothing else.
inline std::uint64_t short_text_word(const char* text, std::size_t size) {
    if (size >= 4) {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::memcpy(&first, text, 4);
        std::memcpy(&last, text + size - 4, 4);
        return first | (std::uint64_t{last} << 32);
    }
    if (size == 0) return kEachByte * 'a';
    const std::uint64_t a = static_cast<unsigned char>(text[0]);
    const std::uint64_t b = static_cast<unsigned char>(text[size / 2]);
    const std::uint64_t c = static_cast<unsigned char>(text[size - 1]);
    return a | (b << 8) | (c << 16) | (a * 0x0101010101000000u);
}

// A text shorter than eight copied as it is, in the same overlapping
// pieces short_text_word read.
inline void copy_short_text(char* out, const char* text, std::size_t size) {
    if (size >= 4) {
        std::memcpy(out, text, 4);
        std::memcpy(out + size - 4, text + size - 4, 4);
    } else if (size > 0) {
        out[0] = text[0];
        out[size / 2] = text[size / 2];
        out[size - 1] = text[size - 1];
    }
}

}  // namespace pitwise::json_bytes
