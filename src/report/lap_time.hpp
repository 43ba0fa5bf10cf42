// The two text forms of a time: milliseconds as an unsigned 32-bit count,
// where a value with any of its top four bits set stands for no time.
#pragma once

#include <cstdint>

namespace pitwise {

inline constexpr std::uint32_t kInvalidTimeBits = 0xF0000000u;

// Splits `value` into the units whose outputs are given; a unit left out
// stays in the next smaller one. Returns 0 and writes nothing for an
// invalid value, else 1.
int split_milliseconds(std::uint32_t* hours, std::uint32_t* minutes, std::uint32_t* seconds,
                       std::uint32_t* milliseconds, std::uint32_t value);

inline constexpr int kLapTimeBufferSize = 12;   // "4473:55.455" and its terminator
inline constexpr int kRaceTimeBufferSize = 14;  // "74h33m55.455s" and its terminator

// "M:SS.mmm" (total minutes), or "-:--.---". Without a buffer the text goes
// into this formatter's own static buffer, valid until its next such call.
const char* format_lap_time(char* buffer, std::uint32_t value);

// "HhMMmSS.mmms", or twelve dashes; its static buffer is not the lap form's.
const char* format_race_time(char* buffer, std::uint32_t value);

}  // namespace pitwise
