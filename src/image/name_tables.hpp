// Constant name tables of the report, each with its fallback text. The
// names are ISO 8859-1, as the game writes them.
#pragma once

#include <cstdint>
#include <string_view>

namespace pitwise {

std::string_view track_name(std::int32_t index);       // "???" outside 0..15
std::string_view race_type_name(std::int32_t index);   // "???" outside 0..4
std::string_view session_name(std::uint32_t mode);     // "Unknown" for other modes
std::string_view level_name(std::uint32_t level);      // "Unknown" outside 0..4
char level_variant_char(std::uint32_t variant);        // "-/~?" by variant & 3
std::string_view aid_name(int index);                  // "???" outside 0..7
std::string_view tyre_name(std::uint32_t code);        // "???" outside 0..5
std::string_view lmh_name(std::uint32_t setting);      // "???" outside 0..2

}  // namespace pitwise
