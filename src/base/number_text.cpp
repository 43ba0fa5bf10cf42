#include "base/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <version>

#if !defined(__cpp_lib_to_chars)
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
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
//
// The nearest n is found as the whole part of the product plus a half: the
// product is exact enough for that, and where it lies halfway (where a
// rounding to even would pick the other neighbour) neither neighbour reads
// back, so the choice changes nothing.
//
// Below 2^44 / 10^9 the nine-decimal n9 alone tells the answer: the k of
// the text, if any, has n9 end in 9 - k zeros (the errors above are far
// below a half there), so no k with fewer decimals than n9's digits
// reads back; and every k from those on finds the same number n9 / 10^9,
// which reads back for all of them or for none.
// n / 10^decimals, the sign of `value` before it: the digits of n (at most
// sixteen), with the point put in after those of the whole part. The
// digits are moved in two pieces of sixteen bytes, the second over the end
// of the first.
char* write_decimals(char* out, double value, std::uint64_t n, int decimals) {
    char digits[32] = {};
    const auto size = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
    const std::size_t whole = size - static_cast<std::size_t>(decimals);  // from 1: the value is from 1 on
    char* at = out;
    if (value < 0) *at++ = '-';
    static_assert(1 + 16 + 1 + 16 <= kShortestRoom, "the pieces fit the room");
    std::memcpy(at, digits, 16);
    at[whole] = '.';
    std::memcpy(at + whole + 1, digits + whole, 16);
    return at + size + 1;
}

char* write_few_decimals(char* out, double value) {
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1 && magnitude < 1e6) || magnitude == std::floor(magnitude)) return nullptr;
    constexpr double kLimit = 17592186044416.0;  // 2^44
    const double nine = magnitude * 1e9;
    if (nine < kLimit) {
        constexpr double kScales[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
        auto n = static_cast<std::uint64_t>(static_cast<std::int64_t>(nine + 0.5));
        int decimals = 9;
        while (decimals > 1 && n % 10 == 0) {
            n /= 10;
            --decimals;
        }
        if (static_cast<double>(n) / kScales[decimals] != magnitude) return nullptr;
        return write_decimals(out, value, n, decimals);
    }
    std::uint64_t scale = 10;
    for (int decimals = 1; decimals <= 9; ++decimals, scale *= 10) {
        const double scaled = magnitude * static_cast<double>(scale);
        if (scaled >= kLimit) return nullptr;
        const auto n = static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled + 0.5));
        if (static_cast<double>(n) / static_cast<double>(scale) != magnitude) continue;
        return write_decimals(out, value, n, decimals);
    }
    return nullptr;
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

char* write_shortest(char* out, double value) {
    if (char* end = write_few_decimals(out, value)) return end;
#if defined(__cpp_lib_to_chars)
    // general: plain digits unless the exponent is below -4 or past the digits, as %g chooses
    const auto result = std::to_chars(out, out + kShortestRoom, value, std::chars_format::general);
    return result.ec == std::errc() ? result.ptr : out;
#else
    std::string text;
    append_shortest(text, value);
    const std::size_t size = std::min(text.size(), kShortestRoom);
    std::memcpy(out, text.data(), size);
    return out + size;
#endif
}

void append_shortest(std::string& out, double value) {
#if defined(__cpp_lib_to_chars)
    char text[kShortestRoom];
    out.append(text, write_shortest(text, value));
#else
    char text[kShortestRoom];
    if (const char* end = write_few_decimals(text, value)) {
        out.append(text, static_cast<std::size_t>(end - text));
        return;
    }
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
