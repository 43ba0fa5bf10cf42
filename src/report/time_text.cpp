#include "report/time_text.hpp"

#include <cstdio>

#include "pitwise/facts.hpp"

namespace pitwise {

TimeText lap_time_text(std::uint32_t raw) {
    TimeText out;
    int length;
    if (is_time(raw)) {
        length = std::snprintf(out.chars_.data(), out.chars_.size(), "%lu:%02lu.%03lu",
                               static_cast<unsigned long>(raw / 60000u),
                               static_cast<unsigned long>(raw % 60000u / 1000u),
                               static_cast<unsigned long>(raw % 1000u));
    } else {
        length = std::snprintf(out.chars_.data(), out.chars_.size(), "-:--.---");
    }
    out.length_ = length > 0 ? static_cast<std::size_t>(length) : 0;
    return out;
}

TimeText race_time_text(std::uint32_t raw) {
    TimeText out;
    int length;
    if (is_time(raw)) {
        length = std::snprintf(out.chars_.data(), out.chars_.size(), "%luh%02lum%02lu.%03lus",
                               static_cast<unsigned long>(raw / 3600000u),
                               static_cast<unsigned long>(raw % 3600000u / 60000u),
                               static_cast<unsigned long>(raw % 60000u / 1000u),
                               static_cast<unsigned long>(raw % 1000u));
    } else {
        length = std::snprintf(out.chars_.data(), out.chars_.size(), "------------");
    }
    out.length_ = length > 0 ? static_cast<std::size_t>(length) : 0;
    return out;
}

std::string gap_text(std::uint32_t gap_ms) {
    if (gap_ms == 0) return {};
    const TimeText time = lap_time_text(gap_ms);
    std::string_view lap = time.view();  // "M:SS.mmm"
    if (gap_ms < 60000) lap.remove_prefix(lap.find(':') + (gap_ms < 10000 ? 2 : 1));  // "S.mmm", "SS.mmm"
    std::string text = "+";
    text.append(lap);
    return text;
}

}  // namespace pitwise
