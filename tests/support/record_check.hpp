// Checks of the machine-readable records a fuzz input gives: a JSON Lines
// record is one line holding exactly one valid JSON value (RFC 8259) in
// valid UTF-8; a CSV row (RFC 4180) ends with CRLF and has as many fields as
// the header.
#pragma once

#include <cstddef>
#include <string_view>

namespace pitwise::testing {

// A strict JSON reader that only says whether the text is one JSON value.
class JsonShape {
public:
    static bool is_one_value(std::string_view text) {
        JsonShape reader(text);
        if (!reader.value(0)) return false;
        reader.blanks();
        return reader.pos_ == text.size();
    }

private:
    explicit JsonShape(std::string_view text) : text_(text) {}

    bool at_end() const { return pos_ >= text_.size(); }
    char peek() const { return at_end() ? '\0' : text_[pos_]; }
    void blanks() {
        while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++pos_;
    }
    bool take(char c) {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }
    bool word(std::string_view w) {
        if (text_.substr(pos_, w.size()) != w) return false;
        pos_ += w.size();
        return true;
    }
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }
    static bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    bool value(int depth) {
        if (depth > 64) return false;
        blanks();
        switch (peek()) {
            case '{': return object(depth);
            case '[': return array(depth);
            case '"': return string();
            case 't': return word("true");
            case 'f': return word("false");
            case 'n': return word("null");
            default: return number();
        }
    }
    bool object(int depth) {
        take('{');
        blanks();
        if (take('}')) return true;
        do {
            blanks();
            if (!string()) return false;
            blanks();
            if (!take(':') || !value(depth + 1)) return false;
            blanks();
        } while (take(','));
        return take('}');
    }
    bool array(int depth) {
        take('[');
        blanks();
        if (take(']')) return true;
        do {
            if (!value(depth + 1)) return false;
            blanks();
        } while (take(','));
        return take(']');
    }
    bool string() {
        if (!take('"')) return false;
        while (!at_end()) {
            const auto c = static_cast<unsigned char>(text_[pos_++]);
            if (c == '"') return true;
            if (c < 0x20) return false;  // control characters must be escaped
            if (c != '\\') continue;
            const char e = peek();
            ++pos_;
            if (e == 'u') {
                for (int k = 0; k < 4; ++k) {
                    if (!is_hex(peek())) return false;
                    ++pos_;
                }
            } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos || e == '\0') {
                return false;
            }
        }
        return false;
    }
    bool number() {
        take('-');
        if (take('0')) {
        } else if (is_digit(peek())) {
            while (is_digit(peek())) ++pos_;
        } else {
            return false;
        }
        if (take('.')) {
            if (!is_digit(peek())) return false;
            while (is_digit(peek())) ++pos_;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++pos_;
            if (peek() == '+' || peek() == '-') ++pos_;
            if (!is_digit(peek())) return false;
            while (is_digit(peek())) ++pos_;
        }
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// The number of fields of one CSV record that ends with CRLF, or 0 when the
// text is not exactly one such record.
inline std::size_t csv_fields(std::string_view row) {
    if (row.size() < 2 || row.substr(row.size() - 2) != "\r\n") return 0;
    const std::string_view body = row.substr(0, row.size() - 2);
    std::size_t fields = 1;
    std::size_t i = 0;
    while (i <= body.size()) {
        if (i < body.size() && body[i] == '"') {
            // A quoted field: up to the closing quote, "" standing for one quote.
            for (++i;; ++i) {
                if (i >= body.size()) return 0;
                if (body[i] == '"') {
                    if (i + 1 < body.size() && body[i + 1] == '"') {
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
            }
        } else {
            while (i < body.size() && body[i] != ',') {
                if (body[i] == '"' || body[i] == '\r' || body[i] == '\n') return 0;  // must be quoted
                ++i;
            }
        }
        if (i == body.size()) return fields;
        if (body[i] != ',') return 0;
        ++fields;
        ++i;
    }
    return fields;
}

}  // namespace pitwise::testing
