#include "report/json_text.hpp"

#include <charconv>
#include <cmath>

#include "base/number_text.hpp"
#include "base/text_encoding.hpp"

namespace pitwise {

void append_json_string(std::string& out, std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (std::size_t at = 0; at < utf8.size(); ++at) {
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
    scratch_.clear();
    append_latin1_as_utf8(scratch_, latin1);
    return string(scratch_);
}

JsonBuilder& JsonBuilder::integer(std::int64_t value) {
    before_value();
    char text[24];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    out_.append(text, end.ptr);
    need_comma_ = true;
    return *this;
}

JsonBuilder& JsonBuilder::real(double value) {
    if (!std::isfinite(value)) return null();
    before_value();
    append_shortest(out_, value);
    need_comma_ = true;
    return *this;
}

JsonBuilder& JsonBuilder::boolean(bool value) {
    before_value();
    out_ += value ? "true" : "false";
    need_comma_ = true;
    return *this;
}

JsonBuilder& JsonBuilder::null() {
    before_value();
    out_ += "null";
    need_comma_ = true;
    return *this;
}

}  // namespace pitwise
