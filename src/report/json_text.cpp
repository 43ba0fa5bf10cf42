#include "report/json_text.hpp"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/number_text.hpp"

namespace pitwise {

namespace {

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
bool plain_json_words(std::uint64_t first, std::uint64_t second) {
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

// How a text's bytes are read: as UTF-8, or as ISO 8859-1, where every
// byte from 0x80 on is the character of that code, two bytes in UTF-8.
enum class TextBytes : std::uint8_t { utf8, latin1 };

// The bytes of a text shorter than eight as one word for plain_json_word:
// every byte of the text is in it, some of them twice (the test looks at
// each byte alone), and nothing else.
std::uint64_t short_text_word(const char* text, std::size_t size) {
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
void copy_short_text(char* out, const char* text, std::size_t size) {
    if (size >= 4) {
        std::memcpy(out, text, 4);
        std::memcpy(out + size - 4, text + size - 4, 4);
    } else if (size > 0) {
        out[0] = text[0];
        out[size / 2] = text[size / 2];
        out[size - 1] = text[size - 1];
    }
}

// `text` escaped at `out`, which has room for six bytes a byte (the longest
// escape, \u00XX); the end of it. Runs of plain bytes are
// copied eight at a time as they are tested, the last few of a run with
// the last eight bytes of the text, again over bytes already copied; every
// other byte goes through the escapes.
template <TextBytes kBytes>
char* escaped(char* out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    const char* const in = text.data();
    const std::size_t size = text.size();
    if (size < 8 && plain_json_word(short_text_word(in, size))) {
        copy_short_text(out, in, size);
        return out + size;
    }
    std::size_t at = 0;
    std::size_t run = 0;  // the bytes from `run` to `at` were copied as they are
    while (at < size) {
        for (std::uint64_t word = 0; size - at >= sizeof word; at += sizeof word, out += sizeof word) {
            std::memcpy(&word, in + at, sizeof word);
            if (!plain_json_word(word)) break;
            std::memcpy(out, &word, sizeof word);
        }
        if (size - at < 8 && size >= 8 && size - 8 >= run) {
            std::uint64_t word = 0;
            std::memcpy(&word, in + size - 8, sizeof word);
            if (plain_json_word(word)) {
                std::memcpy(out + (size - at) - 8, &word, sizeof word);
                return out + (size - at);
            }
        }
        while (at < size && plain_json_byte(static_cast<unsigned char>(in[at]))) *out++ = in[at++];
        if (at == size) break;
        const char c = in[at];
        const auto b = static_cast<unsigned char>(c);
        if constexpr (kBytes == TextBytes::latin1) {
            // U+0085 ends a line for some readers: escaped, as in UTF-8 below.
            if (b == 0x85) {
                std::memcpy(out, "\\u0085", 6);
                out += 6;
                run = ++at;
                continue;
            }
            if (b >= 0x80) {
                *out++ = static_cast<char>(0xC0 | (b >> 6));
                *out++ = static_cast<char>(0x80 | (b & 0x3F));
                run = ++at;
                continue;
            }
        } else if (b == 0xC2 || b == 0xE2) {
            // U+0085, U+2028 and U+2029 end a line for some readers: escaped, so
            // that every record stays on one line for them too.
            const std::string_view rest = text.substr(at);
            if (rest.starts_with("\xC2\x85")) {
                std::memcpy(out, "\\u0085", 6);
                out += 6;
                run = at += 2;
                continue;
            }
            if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) {
                std::memcpy(out, rest[2] == '\xA8' ? "\\u2028" : "\\u2029", 6);
                out += 6;
                run = at += 3;
                continue;
            }
        }
        run = ++at;
        char escape = 0;
        switch (c) {
            case '"': escape = '"'; break;
            case '\\': escape = '\\'; break;
            case '\n': escape = 'n'; break;
            case '\r': escape = 'r'; break;
            case '\t': escape = 't'; break;
            case '\b': escape = 'b'; break;
            case '\f': escape = 'f'; break;
            default: break;
        }
        if (escape != 0) {
            *out++ = '\\';
            *out++ = escape;
        } else if (b < 0x20) {
            const char code[] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 0xF]};
            std::memcpy(out, code, sizeof code);
            out += sizeof code;
        } else {
            *out++ = c;
        }
    }
    return out;
}

// A text is escaped a piece at a time into the room, each piece short
// enough to fit it at its longest.
constexpr std::size_t kTextPiece = 512;

// The end of the piece of `text` from `at`: at most kTextPiece bytes, and,
// in UTF-8, never inside the two or three bytes of a character the escapes
// look at together (a piece ends before a continuation byte only when it
// cannot end otherwise).
template <TextBytes kBytes>
std::size_t piece_end(std::string_view text, std::size_t at) {
    if (text.size() - at <= kTextPiece) return text.size();
    std::size_t end = at + kTextPiece;
    if constexpr (kBytes == TextBytes::utf8) {
        for (int back = 0; back < 2 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++back) --end;
    }
    return end;
}

}  // namespace

void append_json_string(std::string& out, std::string_view utf8) { JsonBuilder(out).string(utf8); }

JsonBuilder& JsonBuilder::key(std::string_view name) {
    before_value();
    put('"');
    put(name.data(), name.size());
    put("\":", 2);
    need_comma_ = false;
    return *this;
}

JsonBuilder& JsonBuilder::quoted(std::string_view text, bool latin1) {
    // Most texts are short and plain (a name, a time): tested and copied in
    // at most two words, which may overlap.
    const std::size_t size = text.size();
    if (size <= 16 && kRoom - used_ >= 16 + 3) {
        const char* in = text.data();
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        if (size >= 8) {
            std::memcpy(&first, in, sizeof first);
            std::memcpy(&last, in + size - 8, sizeof last);
        } else {
            first = last = short_text_word(in, size);
        }
        if (plain_json_words(first, last)) {
            char* out = room_ + used_;
            if (need_comma_) *out++ = ',';
            *out++ = '"';
            if (size >= 8) {
                std::memcpy(out, &first, sizeof first);
                std::memcpy(out + size - 8, &last, sizeof last);
            } else {
                copy_short_text(out, in, size);
            }
            out += size;
            *out++ = '"';
            return value_end(out);
        }
    }
    return quoted_pieces(text, latin1);
}

JsonBuilder& JsonBuilder::quoted_pieces(std::string_view text, bool latin1) {
    static_assert(6 * kTextPiece + 3 <= kRoom, "the room holds a piece at its longest, a comma and the quotes");
    const auto piece = [&](std::size_t at) {
        return latin1 ? piece_end<TextBytes::latin1>(text, at) : piece_end<TextBytes::utf8>(text, at);
    };
    std::size_t at = 0;
    std::size_t end = piece(at);
    if (kRoom - used_ < 6 * (end - at) + 3) spill();
    char* out = room_ + used_;
    if (need_comma_) *out++ = ',';
    *out++ = '"';
    for (;;) {
        const std::string_view part = text.substr(at, end - at);
        out = latin1 ? escaped<TextBytes::latin1>(out, part) : escaped<TextBytes::utf8>(out, part);
        if (end == text.size()) break;
        at = end;
        end = piece(at);
        used_ = static_cast<std::size_t>(out - room_);
        if (kRoom - used_ < 6 * (end - at) + 1) spill();
        out = room_ + used_;
    }
    *out++ = '"';
    return value_end(out);
}

JsonBuilder& JsonBuilder::real(double value) {
    static_assert(1 + kShortestRoom <= kSmallPiece, "a comma and a double's text fit the small room");
    if (!std::isfinite(value)) return null();
    char* at = small_room();
    if (need_comma_) *at++ = ',';
    return value_end(write_shortest(at, value));
}

}  // namespace pitwise
