#include "report/lap_time.hpp"

#include <cstdio>
#include <cstring>

namespace pitwise {
namespace {

char g_lap_time_text[kLapTimeBufferSize];
char g_race_time_text[kRaceTimeBufferSize];

}  // namespace

int split_milliseconds(std::uint32_t* hours, std::uint32_t* minutes, std::uint32_t* seconds,
                       std::uint32_t* milliseconds, std::uint32_t value) {
    if (value & kInvalidTimeBits) return 0;
    if (hours != nullptr) {
        *hours = value / 3600000u;
        value %= 3600000u;
    }
    if (minutes != nullptr) {
        *minutes = value / 60000u;
        value %= 60000u;
    }
    if (seconds != nullptr) {
        *seconds = value / 1000u;
        value %= 1000u;
    }
    if (milliseconds != nullptr) *milliseconds = value;
    return 1;
}

const char* format_lap_time(char* buffer, std::uint32_t value) {
    char* out = buffer != nullptr ? buffer : g_lap_time_text;
    std::uint32_t minutes = 0, seconds = 0, millis = 0;
    if (split_milliseconds(nullptr, &minutes, &seconds, &millis, value)) {
        std::snprintf(out, kLapTimeBufferSize, "%lu:%02lu.%03lu", static_cast<unsigned long>(minutes),
                      static_cast<unsigned long>(seconds), static_cast<unsigned long>(millis));
    } else {
        std::memcpy(out, "-:--.---", 9);
    }
    return out;
}

const char* format_race_time(char* buffer, std::uint32_t value) {
    char* out = buffer != nullptr ? buffer : g_race_time_text;
    std::uint32_t hours = 0, minutes = 0, seconds = 0, millis = 0;
    if (split_milliseconds(&hours, &minutes, &seconds, &millis, value)) {
        std::snprintf(out, kRaceTimeBufferSize, "%luh%02lum%02lu.%03lus",
                      static_cast<unsigned long>(hours), static_cast<unsigned long>(minutes),
                      static_cast<unsigned long>(seconds), static_cast<unsigned long>(millis));
    } else {
        std::memcpy(out, "------------", 13);
    }
    return out;
}

}  // namespace pitwise
