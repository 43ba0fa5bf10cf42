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

// Met only while a text is made at compile time (not constexpr: it stops
// the build); at run time a text that would not fit is cut short.
inline void fixed_text_overflow() {}

// Text made at compile time in room for Room - 1 characters.
template <std::size_t Room>
class FixedText {
public:
    constexpr std::string_view view() const { return std::string_view(text_, size_); }
    constexpr FixedText& append(std::string_view part) {
        if (size_ + part.size() >= Room) {
            fixed_text_overflow();
            return *this;
        }
        for (const char c : part) text_[size_++] = c;
        return *this;
    }
    constexpr FixedText& append_number(std::size_t number) {
        char digits[20] = {};
        std::size_t size = 0;
        do {
            digits[size++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number > 0);
        while (size-- > 0) append(std::string_view(&digits[size], 1));
        return *this;
    }
    constexpr bool operator==(const FixedText& other) const { return view() == other.view(); }

private:
    char text_[Room] = {};
    std::size_t size_ = 0;
};

}  // namespace pitwise
