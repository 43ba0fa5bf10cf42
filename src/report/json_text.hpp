// Pieces of JSON text: string literals and a small builder of one JSON
// value that places the commas.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "report/json_bytes.hpp"

namespace pitwise {

// Appends `utf8` as a JSON string literal, quotes included: `"` and `\`
// escaped, control characters below 0x20 as \n, \r, \t, \b, \f or \u00XX,
// U+0085, U+2028 and U+2029 as \u0085, \u2028 and \u2029, everything else
// (UTF-8 included) as it is.
void append_json_string(std::string& out, std::string_view utf8);

// A key's JSON text (`"name":`) made beforehand, padded with zeros so that
// it is copied in one move of fixed size.
struct JsonKey {
    static constexpr std::size_t kRoom = 32;
    char text[kRoom] = {};
    std::uint8_t size = 0;

    constexpr std::string_view view() const { return {text, size}; }
};

// The key of `name` (plain ASCII, at most kRoom - 3 characters: a longer
// name is cut, which the description's checks rule out).
constexpr JsonKey json_key(std::string_view name) {
    JsonKey key;
    std::size_t size = 0;
    key.text[size++] = '"';
    for (std::size_t i = 0; i < name.size() && size + 2 < JsonKey::kRoom; ++i) key.text[size++] = name[i];
    key.text[size++] = '"';
    key.text[size++] = ':';
    key.size = static_cast<std::uint8_t>(size);
    return key;
}

// Builds one JSON value in a string, on one line, with no blanks. Keys and
// values are written in order; the builder puts the commas between them.
//
// The text is gathered in the builder's own room and goes to the string in
// pieces of up to kRoom bytes: the string holds the whole value once the
// value is complete (its last bracket, or a lone number, text, ...), and
// whatever has been written when the builder goes.
class JsonBuilder {
public:
    explicit JsonBuilder(std::string& out) : out_(out) {}
    ~JsonBuilder() { spill(); }
    JsonBuilder(const JsonBuilder&) = delete;
    JsonBuilder& operator=(const JsonBuilder&) = delete;

    JsonBuilder& begin_object() { return open('{'); }
    JsonBuilder& end_object() { return close('}'); }
    JsonBuilder& begin_array() { return open('['); }
    JsonBuilder& end_array() { return close(']'); }
    // The key of the next value in the current object (plain ASCII).
    JsonBuilder& key(std::string_view name);
    // The same, given as its JSON text made beforehand: `"name":`.
    JsonBuilder& key_text(std::string_view quoted_key) {
        before_value();
        put(quoted_key.data(), quoted_key.size());
        need_comma_ = false;
        return *this;
    }
    JsonBuilder& key_text(const JsonKey& key) {
        char* at = member_start(key);
        used_ = static_cast<std::size_t>(at - room_);
        need_comma_ = false;
        return *this;
    }

    // A key and its value, a whole number, true, false or null, written at once.
    JsonBuilder& key_integer(const JsonKey& key, std::int64_t value) {
        char* at = member_start(key);
        return member_end(std::to_chars(at, room_ + kRoom, value).ptr);
    }
    JsonBuilder& key_boolean(const JsonKey& key, bool value) {
        char* at = member_start(key);
        // "true" and "false" both copied, five bytes; the length says which.
        std::memcpy(at, value ? "true\0" : "false", 5);
        return member_end(at + (value ? 4 : 5));
    }
    JsonBuilder& key_null(const JsonKey& key) {
        char* at = member_start(key);
        std::memcpy(at, "null", 4);
        return member_end(at + 4);
    }

    JsonBuilder& string(std::string_view utf8) { return short_plain(utf8) ? *this : quoted(utf8, false); }
    // Text as the game stores it, in ISO 8859-1: written as UTF-8.
    JsonBuilder& latin1(std::string_view latin1) { return short_plain(latin1) ? *this : quoted(latin1, true); }
    JsonBuilder& integer(std::int64_t value) {
        char* at = small_room();
        if (need_comma_) *at++ = ',';
        return value_end(std::to_chars(at, room_ + kRoom, value).ptr);
    }
    // A finite value as its round-trip text; infinity and NaN, which JSON
    // cannot hold, as null.
    JsonBuilder& real(double value);
    JsonBuilder& boolean(bool value) {
        char* at = small_room();
        if (need_comma_) *at++ = ',';
        std::memcpy(at, value ? "true\0" : "false", 5);
        return value_end(at + (value ? 4 : 5));
    }
    JsonBuilder& null() {
        char* at = small_room();
        if (need_comma_) *at++ = ',';
        std::memcpy(at, "null", 4);
        return value_end(at + 4);
    }

private:
    static constexpr std::size_t kRoom = 4096;
    // Room for a comma, a key and a number's digits or a word, or a comma
    // and a double's shortest text (base/number_text.hpp).
    static constexpr std::size_t kSmallPiece = 1 + JsonKey::kRoom + 24;

    // The string literal of a text in UTF-8, or in ISO 8859-1 (`latin1`).
    JsonBuilder& quoted(std::string_view text, bool latin1);
    // The same for most texts, short and plain (a name, a time), whichever
    // they are in: tested and copied in at most two words, which may
    // overlap. False, and nothing written, for any other.
    bool short_plain(std::string_view text) {
        const std::size_t size = text.size();
        if (size > 16 || kRoom - used_ < 16 + 3) return false;
        const char* in = text.data();
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        if (size >= 8) {
            std::memcpy(&first, in, sizeof first);
            std::memcpy(&last, in + size - 8, sizeof last);
        } else {
            first = last = json_bytes::short_text_word(in, size);
        }
        if (!json_bytes::plain_json_words(first, last)) return false;
        char* out = room_ + used_;
        if (need_comma_) *out++ = ',';
        *out++ = '"';
        if (size >= 8) {
            std::memcpy(out, &first, sizeof first);
            std::memcpy(out + size - 8, &last, sizeof last);
        } else {
            json_bytes::copy_short_text(out, in, size);
        }
        out += size;
        *out++ = '"';
        value_end(out);
        return true;
    }
    // The room's free bytes, at least kSmallPiece of them.
    char* small_room() {
        if (kRoom - used_ < kSmallPiece) spill();
        return room_ + used_;
    }
    void spill() {
        out_.append(room_, used_);
        used_ = 0;
    }
    void put(const char* bytes, std::size_t size) {
        if (kRoom - used_ < size) {
            spill();
            if (size > kRoom) {
                out_.append(bytes, size);
                return;
            }
        }
        std::memcpy(room_ + used_, bytes, size);
        used_ += size;
    }
    void put(char c) {
        if (used_ == kRoom) spill();
        room_[used_++] = c;
    }
    void before_value() {
        if (need_comma_) put(',');
    }
    // The comma and the key, in one fixed move; the end of them.
    char* member_start(const JsonKey& key) {
        char* at = small_room();
        if (need_comma_) *at++ = ',';
        std::memcpy(at, key.text, JsonKey::kRoom);
        return at + key.size;
    }
    // A member ends at `end` in the room: inside an object, so never whole.
    JsonBuilder& member_end(char* end) {
        used_ = static_cast<std::size_t>(end - room_);
        need_comma_ = true;
        return *this;
    }
    // A value ends at `end` in the room; a value of the top level is whole.
    JsonBuilder& value_end(char* end) {
        used_ = static_cast<std::size_t>(end - room_);
        return value_done();
    }
    JsonBuilder& value_done() {
        need_comma_ = true;
        if (depth_ == 0) spill();
        return *this;
    }
    JsonBuilder& open(char bracket) {
        before_value();
        put(bracket);
        ++depth_;
        need_comma_ = false;
        return *this;
    }
    JsonBuilder& close(char bracket) {
        put(bracket);
        if (depth_ > 0) --depth_;
        return value_done();
    }

    std::string& out_;
    std::size_t used_ = 0;
    std::uint32_t depth_ = 0;
    bool need_comma_ = false;
    char room_[kRoom];
};

}  // namespace pitwise
