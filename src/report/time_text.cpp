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

}  // namespace pitwise
