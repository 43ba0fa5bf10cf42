#include "base/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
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

// The shortest text of a value with a few decimals and a whole part from 1
// to 999999 (a weight, the fuel in laps, a percentage): the digits with the
// fewest decimals that read back as the value, which are the digits the
// general algorithm finds, in the plain notation it keeps below 10^6. False
// for any other value (a whole number among them: it may take an exponent).
//
// n / 10^k is the correctly rounded quotient of two exact doubles, as a
// reader makes it of the text, so it reads back when it equals the value.
// While value * 10^k stays below 2^44 an error of the product is below 2^-9
// and the window of texts that read back below 2^-8, so the nearest n is the
// one text with k decimals that can, and none with fewer was missed.
bool append_few_decimals(std::string& out, double value) {
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1 && magnitude < 1e6) || magnitude == std::floor(magnitude)) return false;
    constexpr double kLimit = 17592186044416.0;  // 2^44
    std::uint64_t scale = 10;
    for (int decimals = 1; decimals <= 9; ++decimals, scale *= 10) {
        const double scaled = magnitude * static_cast<double>(scale);
        if (scaled >= kLimit) return false;
        const double digits = std::nearbyint(scaled);
        if (digits / static_cast<double>(scale) != magnitude) continue;
        const auto n = static_cast<std::uint64_t>(digits);
        char text[40];
        char* end = text;
        if (value < 0) *end++ = '-';
        end = std::to_chars(end, text + sizeof text, n / scale).ptr;
        *end++ = '.';
        std::uint64_t fraction = n % scale;
        for (int at = decimals - 1; at >= 0; --at) {
            end[at] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        out.append(text, static_cast<std::size_t>(end + decimals - text));
        return true;
    }
    return false;
}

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
    if (append_few_decimals(out, value)) return;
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
