#include "image/name_tables.hpp"

#include <array>
#include <cstddef>

#include "image/facts.hpp"

namespace pitwise {
namespace {

template <std::size_t N>
std::string_view lookup(const std::array<std::string_view, N>& names, std::int64_t index,
                        std::string_view fallback) {
    return index >= 0 && index < static_cast<std::int64_t>(N) ? names[static_cast<std::size_t>(index)]
                                                              : fallback;
}

// Track 14's name holds the ISO 8859-1 byte 0xFC (u with diaeresis), written unchanged.
constexpr std::array<std::string_view, 16> kTrackNames = {
    "Melbourne",   "Interlagos", "Buenos Aires", "Imola",       "Barcelona",        "Monte Carlo",
    "Montreal",    "Magny-Cours", "Silverstone", "A1-Ring",     "Hockenheim",       "Hungaroring",
    "Spa-Francorchamps", "Monza", "N\xFCrburgring", "Suzuka"};

constexpr std::array<std::string_view, 5> kRaceTypeNames = {
    "Quickrace", "Practise", "Non-Championship", "Championship Season", "Network Race"};

// Session keys in list order, ended by 0xff; the last name belongs to the end marker.
constexpr std::array<std::uint8_t, 8> kSessionKeys = {0x00, 0x01, 0x02, 0x03, 0x40, 0x44, 0x80, 0xFF};
constexpr std::array<std::string_view, 8> kSessionNames = {
    "Unlimited practise", "Fri practise 1", "Pre-race warmup", "Sat practise",
    "Fri practise 2",     "Qualify",        "Race",            "Unknown"};

constexpr std::array<std::string_view, 5> kLevelNames = {"Rookie", "Amateur", "Semi-Pro", "Pro", "Ace"};

constexpr std::array<char, 4> kLevelVariantChars = {'-', '/', '~', '?'};

constexpr std::array<std::string_view, 6> kTyreNames = {
    "Soft Drys", "Hard Drys", "Intermediate", "Hard Wets", "Soft Wets", "Monsoon"};

constexpr std::array<std::string_view, 3> kLmhNames = {"Low", "Medium", "High"};

}  // namespace

std::string_view track_name(std::int32_t index) { return lookup(kTrackNames, index, "???"); }
std::string_view race_type_name(std::int32_t index) { return lookup(kRaceTypeNames, index, "???"); }

std::string_view session_name(std::uint32_t mode) {
    std::size_t i = 0;
    while (kSessionKeys[i] != 0xFF && kSessionKeys[i] != mode) ++i;
    return kSessionNames[i];
}

std::string_view level_name(std::uint32_t level) { return lookup(kLevelNames, level, "Unknown"); }
char level_variant_char(std::uint32_t variant) { return kLevelVariantChars[variant & 3]; }
std::string_view aid_name(int index) { return lookup(kAidNames, index, "???"); }
std::string_view tyre_name(std::uint32_t code) { return lookup(kTyreNames, code, "???"); }
std::string_view lmh_name(std::uint32_t setting) { return lookup(kLmhNames, setting, "???"); }

}  // namespace pitwise
