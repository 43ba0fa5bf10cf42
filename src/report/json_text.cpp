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

// The end of the run of plain bytes from `at`.
std::size_t plain_run_end(std::string_view text, std::size_t at) {
    for (std::uint64_t word = 0; text.size() - at >= sizeof word; at += sizeof word) {
        std::memcpy(&word, text.data() + at, sizeof word);
        if (!plain_json_word(word)) break;
    }
    while (at < text.size() && plain_json_byte(static_cast<unsigned char>(text[at]))) ++at;
    return at;
}

}  // namespace

void append_json_string(std::string& out, std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        const std::size_t run = at;
        at = plain_run_end(utf8, at);
        out.append(utf8.data() + run, at - run);
        if (at == utf8.size()) break;
        const char c = utf8[at];
        const auto b = static_cast<unsigned char>(c);
        // U+0085, U+2028 and U+2029 end a line for some readers: escaped, so
        // that every record stays on one line for them too.
        if (b == 0xC2 || b == 0xE2) {
            const std::string_view rest = utf8.substr(at);
            if (rest.starts_with("\xC2\x85")) {
                out += "\\u0085";
                ++at;
                continue;
            }
            if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) {
                out += rest[2] == '\xA8' ? "\\u2028" : "\\u2029";
                at += 2;
                continue;
            }
        }
        switch (c) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            case '\b': out += "\\b"; continue;
            case '\f': out += "\\f"; continue;
            default: break;
        }
        if (b < 0x20) {
            out += "\\u00";
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0xF]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

JsonBuilder& JsonBuilder::open(char bracket) {
    before_value();
    out_.push_back(bracket);
    need_comma_ = false;
    return *this;
}

JsonBuilder& JsonBuilder::close(char bracket) {
    out_.push_back(bracket);
    need_comma_ = true;
    return *this;
}

JsonBuilder& JsonBuilder::key(std::string_view name) {
    before_value();
    out_.push_back('"');
    out_ += name;
    out_ += "\":";
    need_comma_ = false;
    return *this;
}

JsonBuilder& JsonBuilder::string(std::string_view utf8) {
    before_value();
    append_json_string(out_, utf8);
    need_comma_ = true;
    return *this;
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
    append_shortest(out_, value);
    need_comma_ = true;
    return *this;
}

}  // namespace pitwise
