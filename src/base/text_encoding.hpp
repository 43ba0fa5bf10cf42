// Text encodings: the game stores its texts in ISO 8859-1, where every byte is
// the code point of the same number; UTF-8 is what terminals, JSON and CSV
// expect.
#pragma once

#include <cstddef>
#include <optional>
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

// The length of the UTF-8 sequence that `lead` starts by its form alone
// (1 to 4); 0 for a byte that starts none: a continuation byte (0x80 to
// 0xBF) or 0xF8 and above.
std::size_t utf8_sequence_length(unsigned char lead);

// One character read from UTF-8.
struct Utf8Char {
    char32_t code_point = 0;
    std::size_t length = 0;  // bytes it took; 0 when the bytes start no well-formed sequence
};

// The character at the start of `bytes`. The sequence is well-formed when
// its lead byte starts one, all its continuation bytes are there, it is the
// shortest form of its value, and the value is a Unicode scalar value: at
// most U+10FFFF and not a surrogate (U+D800 to U+DFFF, as ED A0 80 to
// ED BF BF). Otherwise, and for no bytes at all, the length is 0.
Utf8Char decode_utf8(std::string_view bytes);

// True when the bytes are well-formed UTF-8 throughout.
bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8, as a name of the file system is shown: every
// well-formed UTF-8 sequence as it is, and every other byte read as
// ISO 8859-1 on its own. "Gr\xC3\xBC\xC3\x9F" "e-\xFF" gives "Grüße-ÿ".
std::string utf8_or_latin1(std::string_view bytes);
void append_utf8_or_latin1(std::string& out, std::string_view bytes);

// The ISO 8859-1 form of UTF-8 text when every character of it lies in
// ISO 8859-1 (U+0000 to U+00FF): "\xC3\x89t\xC3\xA9" gives "\xC9t\xE9".
// Nothing when a character lies beyond it ("\xC4\x80", U+0100) or the
// bytes are not well-formed UTF-8.
std::optional<std::string> utf8_to_latin1(std::string_view utf8);

// A name (a file's, as given: UTF-8 or any bytes) made safe for a terminal:
// every control character shown as '?': C0 and DEL, C1 written in UTF-8,
// and a lone byte 0x80 to 0x9F that is no part of a UTF-8 character (a
// terminal may take it for a C1 control). Other bytes as they are.
std::string name_for_terminal(std::string_view bytes);

}  // namespace pitwise
