#include "report/json_text.hpp"

#include <cmath>
#include <cstring>

#include "base/number_text.hpp"
#include "base/text_encoding.hpp"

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

// Whether every byte is below 0x80, eight at a time.
bool ascii_only(std::string_view text) {
    std::uint64_t high = 0;
    std::size_t at = 0;
    for (std::uint64_t word = 0; text.size() - at >= sizeof word; at += sizeof word) {
        std::memcpy(&word, text.data() + at, sizeof word);
        high |= word;
    }
    for (; at < text.size(); ++at) high |= static_cast<unsigned char>(text[at]);
    return (high & (kEachByte * 0x80)) == 0;
}

// `utf8` escaped at `out`, which has room for six bytes a byte (the longest
// escape, \u00XX); the end of it. Runs of plain bytes are copied eight at a
// time as they are tested; every other byte goes through the escapes.
char* escaped(char* out, std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t at = 0;
    while (at < utf8.size()) {
        for (std::uint64_t word = 0; utf8.size() - at >= sizeof word; at += sizeof word, out += sizeof word) {
            std::memcpy(&word, utf8.data() + at, sizeof word);
            if (!plain_json_word(word)) break;
            std::memcpy(out, &word, sizeof word);
        }
        while (at < utf8.size() && plain_json_byte(static_cast<unsigned char>(utf8[at]))) *out++ = utf8[at++];
        if (at == utf8.size()) break;
        const char c = utf8[at];
        const auto b = static_cast<unsigned char>(c);
        // U+0085, U+2028 and U+2029 end a line for some readers: escaped, so
        // that every record stays on one line for them too.
        if (b == 0xC2 || b == 0xE2) {
            const std::string_view rest = utf8.substr(at);
            if (rest.starts_with("\xC2\x85")) {
                std::memcpy(out, "\\u0085", 6);
                out += 6;
                at += 2;
                continue;
            }
            if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) {
                std::memcpy(out, rest[2] == '\xA8' ? "\\u2028" : "\\u2029", 6);
                out += 6;
                at += 3;
                continue;
            }
        }
        ++at;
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

// The end of the piece of `utf8` from `at`: at most kTextPiece bytes, and
// never inside the two or three bytes of a character the escapes look at
// together (a piece ends before a continuation byte only when it cannot
// end otherwise).
std::size_t piece_end(std::string_view utf8, std::size_t at) {
    if (utf8.size() - at <= kTextPiece) return utf8.size();
    std::size_t end = at + kTextPiece;
    for (int back = 0; back < 2 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80; ++back) --end;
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

JsonBuilder& JsonBuilder::string(std::string_view utf8) {
    static_assert(6 * kTextPiece + 3 <= kRoom, "the room holds a piece at its longest, a comma and the quotes");
    std::size_t at = 0;
    std::size_t end = piece_end(utf8, at);
    if (kRoom - used_ < 6 * (end - at) + 3) spill();
    char* out = room_ + used_;
    if (need_comma_) *out++ = ',';
    *out++ = '"';
    for (;;) {
        out = escaped(out, utf8.substr(at, end - at));
        if (end == utf8.size()) break;
        at = end;
        end = piece_end(utf8, at);
        used_ = static_cast<std::size_t>(out - room_);
        if (kRoom - used_ < 6 * (end - at) + 1) spill();
        out = room_ + used_;
    }
    *out++ = '"';
    return value_end(out);
}

JsonBuilder& JsonBuilder::latin1(std::string_view latin1) {
    if (ascii_only(latin1)) return string(latin1);  // ASCII, as most names are, is its own UTF-8
    scratch_.clear();
    append_latin1_as_utf8(scratch_, latin1);
    return string(scratch_);
}

JsonBuilder& JsonBuilder::real(double value) {
    if (!std::isfinite(value)) return null();
    before_value();
    spill();
    append_shortest(out_, value);
    return value_done();
}

}  // namespace pitwise
