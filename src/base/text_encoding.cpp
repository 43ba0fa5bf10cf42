/*
 * Converts between ISO 8859-1 and UTF-8 and makes names of unknown encoding fit to show. The loops
 * over UTF-8 step through their input with decode_utf8, whose length is both the verdict and the
 * distance to move on. A length of 0 has to be handled apart, since moving on by it would never
 * end the loop: the strict functions give up there, the lenient ones take one byte by itself.
 */
#include "base/text_encoding.hpp"

namespace pitwise {

void append_latin1_as_utf8(std::string& out, std::string_view latin1) {
    for (const char c : latin1) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
        } else {
            // The top two bits go into the lead byte and the low six into the continuation byte:
            // 0xE9 becomes 0xC3 0xA9.
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
}

std::size_t utf8_sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

Utf8Char decode_utf8(std::string_view bytes) {
    if (bytes.empty()) return {};
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = utf8_sequence_length(lead);
    // Tested before the loop below, so that bytes[k] stays inside the view when a sequence is cut
    // off at the end.
    if (length == 0 || bytes.size() < length) return {};
    if (length == 1) return {lead, 1};
    // The lead byte's value bits: 5, 4 or 3 of a sequence of 2, 3 or 4 bytes.
    char32_t code = lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(bytes[k]);
        if ((b & 0xC0) != 0x80) return {};
        code = (code << 6) | (b & 0x3Fu);
    }
    // The smallest value that needs this many bytes. C0 80 decodes to 0, which is below 0x80, so
    // it is refused as a longer form than needed.
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
    return {code, length};
}

bool is_valid_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t length = decode_utf8(bytes).length;
        if (length == 0) return false;
        bytes.remove_prefix(length);
    }
    return true;
}

std::string utf8_or_latin1(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    append_utf8_or_latin1(out, bytes);
    return out;
}

void append_utf8_or_latin1(std::string& out, std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t length = decode_utf8(bytes).length;
        if (length != 0) {
            out.append(bytes.substr(0, length));
            bytes.remove_prefix(length);
        } else {
            // Just one byte is given up, so a sequence right behind a stray byte is still found:
            // FF C3 A9 gives "ÿé".
            append_latin1_as_utf8(out, bytes.substr(0, 1));
            bytes.remove_prefix(1);
        }
    }
}

std::optional<std::string> utf8_to_latin1(std::string_view utf8) {
    std::string latin1;
    latin1.reserve(utf8.size());
    while (!utf8.empty()) {
        const Utf8Char c = decode_utf8(utf8);
        if (c.length == 0 || c.code_point > 0xFF) return std::nullopt;
        latin1.push_back(static_cast<char>(c.code_point));
        utf8.remove_prefix(c.length);
    }
    return latin1;
}

std::string name_for_terminal(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const Utf8Char c = decode_utf8(bytes);
        if (c.length == 0) {
            const auto b = static_cast<unsigned char>(bytes.front());
            out.push_back(b < 0x20 || b == 0x7F || (b >= 0x80 && b < 0xA0) ? '?' : bytes.front());
            bytes.remove_prefix(1);
            continue;
        }
        const char32_t p = c.code_point;
        // Judged by code point, so a C1 control written as two bytes (C2 85) gives one '?', not
        // two.
        if (p < 0x20 || (p >= 0x7F && p < 0xA0)) out.push_back('?');
        else out.append(bytes.substr(0, c.length));
        bytes.remove_prefix(c.length);
    }
    return out;
}

}  // namespace pitwise
