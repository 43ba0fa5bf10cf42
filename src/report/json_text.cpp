#include "report/json_text.hpp"

#include <cmath>
#include <cstring>

#include "base/number_text.hpp"

namespace pitwise {

namespace {

using namespace json_bytes;

// How a text's bytes are read: as UTF-8, or as ISO 8859-1, where every
// byte from 0x80 on is the character of that code, two bytes in UTF-8.
enum class TextBytes : std::uint8_t { utf8, latin1 };

// `text` escaped at `out`, which has room for six bytes a byte (the longest
// escape, \u00XX); the end of it. Runs of plain bytes are copied eight at
// a time as they are tested, the last few of a run with the last eight
// bytes of the text, again over bytes already copied; every other byte
// goes through the escapes.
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
