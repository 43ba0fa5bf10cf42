// Constant name tables of the report, each with its fallback text.
#pragma once

#include <cstdint>

namespace pitwise {

const char* track_name(std::int32_t index);       // "???" outside 0..15
const char* race_type_name(std::int32_t index);   // "???" outside 0..4
const char* session_name(std::uint32_t mode);     // "Unknown" for other modes
const char* level_name(std::uint32_t level);      // "Unknown" outside 0..4
char level_variant_char(std::uint32_t variant);   // "-/~?" by variant & 3
const char* aid_name(int index);                  // "???" outside 0..7
const char* tyre_name(std::uint32_t code);        // "???" outside 0..5
const char* lmh_name(std::uint32_t setting);      // "???" outside 0..2

}  // namespace pitwise
