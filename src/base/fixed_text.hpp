// Text held in a fixed-width character array, as the tables of the
// libraries hold their names: plain read-only data, no pointers to relocate.
#pragma once

#include <cstddef>
#include <string_view>

namespace pitwise {

// The text up to the array's first nul (all of it when it has none).
template <std::size_t Width>
constexpr std::string_view fixed_text(const char (&chars)[Width]) {
    std::size_t length = 0;
    while (length < Width && chars[length] != '\0') ++length;
    return {chars, length};
}

}  // namespace pitwise
