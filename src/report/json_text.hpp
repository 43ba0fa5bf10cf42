// Pieces of JSON text: string literals and a small builder of one JSON
// value that places the commas.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace pitwise {

// Appends `utf8` as a JSON string literal, quotes included: `"` and `\`
// escaped, control characters below 0x20 as \n, \r, \t, \b, \f or \u00XX,
// everything else (UTF-8 included) as it is.
void append_json_string(std::string& out, std::string_view utf8);

// Builds one JSON value in a string, on one line, with no blanks. Keys and
// values are written in order; the builder puts the commas between them.
class JsonBuilder {
public:
    explicit JsonBuilder(std::string& out) : out_(out) {}

    JsonBuilder& begin_object() { return open('{'); }
    JsonBuilder& end_object() { return close('}'); }
    JsonBuilder& begin_array() { return open('['); }
    JsonBuilder& end_array() { return close(']'); }
    // The key of the next value in the current object (plain ASCII).
    JsonBuilder& key(std::string_view name);
    // The same, given as its JSON text made beforehand: `"name":`.
    JsonBuilder& key_text(std::string_view quoted_key) {
        before_value();
        out_.append(quoted_key);
        need_comma_ = false;
        return *this;
    }

    // A key (as key_text takes it) and its value, a whole number, true, false
    // or null: one piece added to the text.
    JsonBuilder& key_integer(std::string_view quoted_key, std::int64_t value) {
        char text[kMemberRoom];
        char* end = member_start(text, quoted_key);
        if (end == nullptr) return key_text(quoted_key).integer(value);
        end = std::to_chars(end, text + sizeof text, value).ptr;
        return member_end(text, end);
    }
    JsonBuilder& key_boolean(std::string_view quoted_key, bool value) {
        return key_word(quoted_key, value ? std::string_view("true") : std::string_view("false"));
    }
    JsonBuilder& key_null(std::string_view quoted_key) { return key_word(quoted_key, "null"); }

    JsonBuilder& string(std::string_view utf8);
    // Text as the game stores it, in ISO 8859-1: written as UTF-8.
    JsonBuilder& latin1(std::string_view latin1);
    JsonBuilder& integer(std::int64_t value) {
        before_value();
        char text[24];
        const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
        out_.append(text, static_cast<std::size_t>(end.ptr - text));
        need_comma_ = true;
        return *this;
    }
    // A finite value as its round-trip text; infinity and NaN, which JSON
    // cannot hold, as null.
    JsonBuilder& real(double value);
    JsonBuilder& boolean(bool value) {
        before_value();
        out_.append(value ? std::string_view("true") : std::string_view("false"));
        need_comma_ = true;
        return *this;
    }
    JsonBuilder& null() {
        before_value();
        out_.append("null", 4);
        need_comma_ = true;
        return *this;
    }

private:
    // Room for a comma, a key of up to 40 characters and a number's digits.
    static constexpr std::size_t kMemberRoom = 64;

    void before_value() {
        if (need_comma_) out_.push_back(',');
    }
    // The comma and the key at the start of `text`; the end of them, or null
    // for a key too long for the room.
    char* member_start(char* text, std::string_view quoted_key) const {
        if (quoted_key.size() > 40) return nullptr;
        char* end = text;
        if (need_comma_) *end++ = ',';
        for (const char c : quoted_key) *end++ = c;
        return end;
    }
    // `word`: true, false or null.
    JsonBuilder& key_word(std::string_view quoted_key, std::string_view word) {
        char text[kMemberRoom];
        char* end = member_start(text, quoted_key);
        if (end == nullptr) return key_text(quoted_key).member_end(word.data(), word.data() + word.size());
        for (const char c : word) *end++ = c;
        return member_end(text, end);
    }
    JsonBuilder& member_end(const char* text, const char* end) {
        out_.append(text, static_cast<std::size_t>(end - text));
        need_comma_ = true;
        return *this;
    }
    JsonBuilder& open(char bracket);
    JsonBuilder& close(char bracket);

    std::string& out_;
    std::string scratch_;
    bool need_comma_ = false;
};

}  // namespace pitwise
