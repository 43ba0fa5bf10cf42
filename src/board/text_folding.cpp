#include "board/text_folding.hpp"

#include "base/text_encoding.hpp"

namespace pitwise {
namespace {

// The base letters of U+00C0 to U+00FF, in lower case ('\0': no letter, kept).
constexpr char kLatin1Base[] =
    "aaaaaaaceeeeiiii"   // C0-CF (C6: ae, below)
    "dnooooo\0ouuuuyts"  // D0-DF (D7: the multiplication sign; DE: thorn; DF: ss, below)
    "aaaaaaaceeeeiiii"   // E0-EF
    "dnooooo\0ouuuuyty"; // F0-FF (F7: the division sign)

}  // namespace

std::string folded_text(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const Utf8Char c = decode_utf8(utf8);
        if (c.length == 0) {  // not UTF-8: the byte as it is
            out.push_back(utf8.front());
            utf8.remove_prefix(1);
            continue;
        }
        const std::string_view bytes = utf8.substr(0, c.length);
        utf8.remove_prefix(c.length);
        const char32_t p = c.code_point;
        if (p >= U'A' && p <= U'Z') out.push_back(static_cast<char>(p - U'A' + 'a'));
        else if (p == 0xC6 || p == 0xE6) out += "ae";
        else if (p == 0xDF) out += "ss";
        else if (p == 0xDE || p == 0xFE) out += "th";
        else if (p >= 0xC0 && p <= 0xFF && kLatin1Base[p - 0xC0] != '\0') out.push_back(kLatin1Base[p - 0xC0]);
        else out += bytes;
    }
    return out;
}

}  // namespace pitwise
