#include "base/number_text.hpp"

#include <charconv>
#include <cmath>
#include <version>

#if !defined(__cpp_lib_to_chars)
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#endif

namespace pitwise {
namespace {

#if !defined(__cpp_lib_to_chars)
// A standard library without floating-point std::to_chars (Emscripten's
// libc++ of Debian 12): printf's text with the locale's decimal point, of
// whatever length, made '.'. Only the web build takes this path.
void append_c_text(std::string& out, const char* text, int length) {
    const char* point = std::localeconv()->decimal_point;
    const std::size_t point_length = point != nullptr ? std::strlen(point) : 0;
    for (int i = 0; i < length;) {
        if (point_length > 0 && std::strncmp(text + i, point, point_length) == 0) {
            out.push_back('.');
            i += static_cast<int>(point_length);
        } else {
            out.push_back(text[i++]);
        }
    }
}
#endif

}  // namespace

void append_fixed(std::string& out, double value, int decimals) {
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    char text[352];  // the longest fixed form of a double with a few decimals
#if defined(__cpp_lib_to_chars)
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (result.ec == std::errc()) out.append(text, result.ptr);
#else
    const int length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof text) append_c_text(out, text, length);
#endif
}

std::string fixed_text(double value, int decimals) {
    std::string text;
    append_fixed(text, value, decimals);
    return text;
}

void append_shortest(std::string& out, double value) {
    char text[40];
#if defined(__cpp_lib_to_chars)
    // general: plain digits unless the exponent is below -4 or past the digits, as %g chooses
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general);
    if (result.ec == std::errc()) out.append(text, result.ptr);
#else
    // The shortest of 15, 16 and 17 significant digits that reads back.
    int length = 0;
    for (int precision = 15; precision <= 17; ++precision) {
        length = std::snprintf(text, sizeof text, "%.*g", precision, value);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof text) return;
        if (std::strtod(text, nullptr) == value) break;
    }
    append_c_text(out, text, length);
#endif
}

}  // namespace pitwise
