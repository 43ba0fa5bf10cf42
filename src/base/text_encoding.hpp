// Text encodings: the game stores its texts in ISO 8859-1, where every byte is
// the code point of the same number; UTF-8 is what terminals, JSON and CSV
// expect.
#pragma once

#include <string>
#include <string_view>

namespace pitwise {

// Appends the UTF-8 form of ISO 8859-1 text: bytes below 0x80 as they are,
// every other byte as two bytes.
void append_latin1_as_utf8(std::string& out, std::string_view latin1);

inline std::string latin1_to_utf8(std::string_view latin1) {
    std::string out;
    append_latin1_as_utf8(out, latin1);
    return out;
}

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8: unchanged when they already are, else read as ISO 8859-1.
std::string utf8_or_latin1(std::string_view bytes);

}  // namespace pitwise
