#include "image/name_tables.hpp"

#include <array>
#include <cstddef>

#include "pitwise/facts.hpp"

namespace pitwise {
namespace {

// Each table is an array of fixed-width character arrays: plain read-only
// data, with no pointers for the loader to relocate.
template <std::size_t N, std::size_t W>
std::string_view lookup(const char (&names)[N][W], std::int64_t index, std::string_view fallback) {
    return index >= 0 && index < static_cast<std::int64_t>(N) ? std::string_view(names[index]) : fallback;
}

// Track 14's name holds the ISO 8859-1 byte 0xFC (u with diaeresis), written unchanged.
constexpr char kTrackNames[16][18] = {
    "Melbourne",   "Interlagos", "Buenos Aires", "Imola",       "Barcelona",        "Monte Carlo",
    "Montreal",    "Magny-Cours", "Silverstone", "A1-Ring",     "Hockenheim",       "Hungaroring",
    "Spa-Francorchamps", "Monza", "N\xFCrburgring", "Suzuka"};

constexpr char kRaceTypeNames[5][20] = {
    "Quickrace", "Practise", "Non-Championship", "Championship Season", "Network Race"};

// Session keys in list order, ended by 0xff; the last name belongs to the end marker.
constexpr std::array<std::uint8_t, 8> kSessionKeys = {0x00, 0x01, 0x02, 0x03, 0x40, 0x44, 0x80, 0xFF};
constexpr char kSessionNames[8][19] = {
    "Unlimited practise", "Fri practise 1", "Pre-race warmup", "Sat practise",
    "Fri practise 2",     "Qualify",        "Race",            "Unknown"};

constexpr char kLevelNames[5][9] = {"Rookie", "Amateur", "Semi-Pro", "Pro", "Ace"};

constexpr std::array<char, 4> kLevelVariantChars = {'-', '/', '~', '?'};

constexpr char kTyreNames[6][13] = {
    "Soft Drys", "Hard Drys", "Intermediate", "Hard Wets", "Soft Wets", "Monsoon"};

constexpr char kLmhNames[3][7] = {"Low", "Medium", "High"};

}  // namespace

std::string_view track_name(std::int32_t index) { return lookup(kTrackNames, index, "???"); }
std::string_view race_type_name(std::int32_t index) { return lookup(kRaceTypeNames, index, "???"); }

std::string_view session_name(std::uint32_t mode) {
    std::size_t i = 0;
    while (kSessionKeys[i] != 0xFF && kSessionKeys[i] != mode) ++i;
    return std::string_view(kSessionNames[i]);
}

std::string_view level_name(std::uint32_t level) { return lookup(kLevelNames, level, "Unknown"); }
char level_variant_char(std::uint32_t variant) { return kLevelVariantChars[variant & 3]; }
std::string_view aid_name(int index) {
    return index >= 0 && index < static_cast<int>(kAidNames.size()) ? kAidNames[static_cast<std::size_t>(index)]
                                                                     : "???";
}
std::string_view tyre_name(std::uint32_t code) { return lookup(kTyreNames, code, "???"); }
std::string_view lmh_name(std::uint32_t setting) { return lookup(kLmhNames, setting, "???"); }

}  // namespace pitwise
