#include "report/name_tables.hpp"

#include <array>
#include <cstddef>

namespace pitwise {
namespace {

template <std::size_t N>
const char* lookup(const std::array<const char*, N>& names, std::int64_t index, const char* fallback) {
    return index >= 0 && index < static_cast<std::int64_t>(N) ? names[static_cast<std::size_t>(index)]
                                                              : fallback;
}

// Track 14's name holds the ISO 8859-1 byte 0xFC (u with diaeresis), written unchanged.
constexpr std::array<const char*, 16> kTrackNames = {
    "Melbourne",   "Interlagos", "Buenos Aires", "Imola",       "Barcelona",        "Monte Carlo",
    "Montreal",    "Magny-Cours", "Silverstone", "A1-Ring",     "Hockenheim",       "Hungaroring",
    "Spa-Francorchamps", "Monza", "N\xFCrburgring", "Suzuka"};

constexpr std::array<const char*, 5> kRaceTypeNames = {
    "Quickrace", "Practise", "Non-Championship", "Championship Season", "Network Race"};

// Session keys in list order, ended by 0xff; the last name belongs to the end marker.
constexpr std::array<std::uint8_t, 8> kSessionKeys = {0x00, 0x01, 0x02, 0x03, 0x40, 0x44, 0x80, 0xFF};
constexpr std::array<const char*, 8> kSessionNames = {
    "Unlimited practise", "Fri practise 1", "Pre-race warmup", "Sat practise",
    "Fri practise 2",     "Qualify",        "Race",            "Unknown"};

constexpr std::array<const char*, 5> kLevelNames = {"Rookie", "Amateur", "Semi-Pro", "Pro", "Ace"};

constexpr std::array<char, 4> kLevelVariantChars = {'-', '/', '~', '?'};

constexpr std::array<const char*, 8> kAidNames = {
    "Auto Brake", "Auto Gear",  "Spin Recovery", "Indestructible",
    "Best Line",  "Best Gear",  "Throttle Help", "Steering Help"};

constexpr std::array<const char*, 6> kTyreNames = {
    "Soft Drys", "Hard Drys", "Intermediate", "Hard Wets", "Soft Wets", "Monsoon"};

constexpr std::array<const char*, 3> kLmhNames = {"Low", "Medium", "High"};

}  // namespace

const char* track_name(std::int32_t index) { return lookup(kTrackNames, index, "???"); }
const char* race_type_name(std::int32_t index) { return lookup(kRaceTypeNames, index, "???"); }

const char* session_name(std::uint32_t mode) {
    std::size_t i = 0;
    while (kSessionKeys[i] != 0xFF && kSessionKeys[i] != mode) ++i;
    return kSessionNames[i];
}

const char* level_name(std::uint32_t level) { return lookup(kLevelNames, level, "Unknown"); }
char level_variant_char(std::uint32_t variant) { return kLevelVariantChars[variant & 3]; }
const char* aid_name(int index) { return lookup(kAidNames, index, "???"); }
const char* tyre_name(std::uint32_t code) { return lookup(kTyreNames, code, "???"); }
const char* lmh_name(std::uint32_t setting) { return lookup(kLmhNames, setting, "???"); }

}  // namespace pitwise
