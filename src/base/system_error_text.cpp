#include "base/system_error_text.hpp"

#include <string.h>

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <locale.h>
#endif

namespace pitwise {
namespace {

[[maybe_unused]] constexpr std::size_t kTextCapacity = 256;

// strerror_r is the XSI one (an int, the text in the buffer) or the GNU one
// (the text, in the buffer or not), by the C library and its feature macros.
[[maybe_unused]] const char* strerror_r_text(int status, const char* buffer) { return status == 0 ? buffer : nullptr; }
[[maybe_unused]] const char* strerror_r_text(const char* text, const char*) { return text; }

std::string unknown_error(int error_number) { return "Unknown error " + std::to_string(error_number); }

}  // namespace

std::string system_error_text(int error_number) {
#if defined(_WIN32)
    // The C runtime's texts follow no locale.
    char buffer[kTextCapacity];
    if (strerror_s(buffer, sizeof buffer, error_number) == 0) return buffer;
    return unknown_error(error_number);
#elif defined(__EMSCRIPTEN__)
    // Its C library has one locale for messages: "C".
    char buffer[kTextCapacity] = {};
    const char* text = strerror_r_text(strerror_r(error_number, buffer, sizeof buffer), buffer);
    return text != nullptr ? std::string(text) : unknown_error(error_number);
#else
    // A "C" locale of its own: the caller's LC_MESSAGES does not reach the
    // text, and strerror_l keeps no buffer shared between threads.
    const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (c_locale == static_cast<locale_t>(0)) return unknown_error(error_number);
    std::string text = strerror_l(error_number, c_locale);
    freelocale(c_locale);
    return text;
#endif
}

}  // namespace pitwise
