// The two text forms of a time, a count of milliseconds where any of the top
// four bits set means no time (image/facts.hpp). Returned by value.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pitwise {

class TimeText {
public:
    std::string_view view() const { return std::string_view(chars_.data(), length_); }
    const char* c_str() const { return chars_.data(); }

private:
    friend TimeText lap_time_text(std::uint32_t raw);
    friend TimeText race_time_text(std::uint32_t raw);
    std::array<char, 16> chars_{};  // "74h33m55.455s" is the longest
    std::size_t length_ = 0;
};

// "M:SS.mmm" with the total minutes ("4473:55.455" at most), or "-:--.---".
TimeText lap_time_text(std::uint32_t raw);

// "HhMMmSS.mmms", or twelve dashes.
TimeText race_time_text(std::uint32_t raw);

// A gap to a leader: "+0.063", or "+1:02.345" from a minute on; empty for no gap.
std::string gap_text(std::uint32_t gap_ms);

}  // namespace pitwise
