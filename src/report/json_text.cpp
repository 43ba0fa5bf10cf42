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

}  // namespace

void append_json_string(std::string& out, std::string_view utf8) { JsonBuilder(out).string(utf8); }

// Runs of plain bytes are copied eight at a time as they are tested; every
// other byte goes through the escapes one at a time.
void JsonBuilder::plain_text(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t at = 0;
    while (at < utf8.size()) {
        for (std::uint64_t word = 0; utf8.size() - at >= sizeof word; at += sizeof word) {
            std::memcpy(&word, utf8.data() + at, sizeof word);
            if (!plain_json_word(word)) break;
            if (kRoom - used_ < sizeof word) spill();
            std::memcpy(room_ + used_, &word, sizeof word);
            used_ += sizeof word;
        }
        while (at < utf8.size() && plain_json_byte(static_cast<unsigned char>(utf8[at]))) put(utf8[at++]);
        if (at == utf8.size()) break;
        const char c = utf8[at];
        const auto b = static_cast<unsigned char>(c);
        // U+0085, U+2028 and U+2029 end a line for some readers: escaped, so
        // that every record stays on one line for them too.
        if (b == 0xC2 || b == 0xE2) {
            const std::string_view rest = utf8.substr(at);
            if (rest.starts_with("\xC2\x85")) {
                put("\\u0085", 6);
                at += 2;
                continue;
            }
            if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) {
                put(rest[2] == '\xA8' ? "\\u2028" : "\\u2029", 6);
                at += 3;
                continue;
            }
        }
        ++at;
        switch (c) {
            case '"': put("\\\"", 2); continue;
            case '\\': put("\\\\", 2); continue;
            case '\n': put("\\n", 2); continue;
            case '\r': put("\\r", 2); continue;
            case '\t': put("\\t", 2); continue;
            case '\b': put("\\b", 2); continue;
            case '\f': put("\\f", 2); continue;
            default: break;
        }
        if (b < 0x20) {
            const char escape[] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 0xF]};
            put(escape, sizeof escape);
        } else {
            put(c);
        }
    }
}

JsonBuilder& JsonBuilder::key(std::string_view name) {
    before_value();
    put('"');
    put(name.data(), name.size());
    put("\":", 2);
    need_comma_ = false;
    return *this;
}

JsonBuilder& JsonBuilder::string(std::string_view utf8) {
    before_value();
    put('"');
    plain_text(utf8);
    put('"');
    return value_done();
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
