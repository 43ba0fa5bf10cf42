// The report's constant name tables: every entry of the session summary's
// tables, and the edges and fallback of each table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "image/name_tables.hpp"

namespace pitwise {
namespace {

TEST(TrackName, AllSixteenAndTheFallback) {
    // The array index is the track number, so moving an entry changes which number is expected to
    // give that name.
    const char* const expected[16] = {
        "Melbourne",   "Interlagos", "Buenos Aires", "Imola",      "Barcelona",  "Monte Carlo",
        "Montreal",    "Magny-Cours", "Silverstone", "A1-Ring",   "Hockenheim", "Hungaroring",
        "Spa-Francorchamps", "Monza", "N\xFCrburgring", "Suzuka"};
    for (std::int32_t i = 0; i < 16; ++i) EXPECT_EQ(track_name(i), expected[i]) << i;
    // 16 is the first index past the table. The negative values would slip past a check of the
    // upper bound alone.
    for (const std::int32_t i : {16, 17, -1, INT32_MIN, INT32_MAX}) EXPECT_EQ(track_name(i), "???") << i;
}

TEST(TrackName, NurburgringHoldsTheSingleByteFC) {
    const std::string name(track_name(14));
    // One byte for each of the eleven letters; in UTF-8 the second letter would take two and the
    // size would be 12. ASSERT ends the test here on a mismatch, before name[1] is read.
    ASSERT_EQ(name.size(), 11u);
    // Where plain char is signed, the byte reads as -4 and would not equal 0xFC (252) without the
    // cast.
    EXPECT_EQ(static_cast<unsigned char>(name[1]), 0xFC);
}

TEST(RaceTypeName, AllFiveAndTheFallback) {
    const char* const expected[5] = {"Quickrace", "Practise", "Non-Championship", "Championship Season",
                                     "Network Race"};
    for (std::int32_t i = 0; i < 5; ++i) EXPECT_EQ(race_type_name(i), expected[i]) << i;
    for (const std::int32_t i : {5, -1, INT32_MIN}) EXPECT_EQ(race_type_name(i), "???") << i;
}

TEST(SessionName, EveryKeyAndUnknown) {
    struct Case {
        std::uint32_t mode;
        const char* name;
    };
    // The keys are sparse and matched whole: 0x41 shares its bits with the known 0x40 and 0x01 and
    // still gives "Unknown".
    const Case cases[] = {
        {0x00, "Unlimited practise"}, {0x01, "Fri practise 1"}, {0x02, "Pre-race warmup"},
        {0x03, "Sat practise"},       {0x40, "Fri practise 2"}, {0x44, "Qualify"},
        {0x80, "Race"},               {0xFF, "Unknown"},        {0x04, "Unknown"},
        {0x41, "Unknown"},            {0x81, "Unknown"},        {0xFE, "Unknown"},
    };
    // A failure prints the mode in decimal, so 0x44 appears as 68.
    for (const Case& c : cases) EXPECT_EQ(session_name(c.mode), c.name) << c.mode;
}

TEST(LevelName, AllFiveAndTheFallback) {
    const char* const expected[5] = {"Rookie", "Amateur", "Semi-Pro", "Pro", "Ace"};
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(level_name(i), expected[i]) << i;
    for (const std::uint32_t i : {5u, 0xFFFFu}) EXPECT_EQ(level_name(i), "Unknown") << i;
}

TEST(LevelVariantChar, LowTwoBitsPickTheMark) {
    struct Case {
        std::uint32_t variant;
        char mark;
    };
    // Higher bits are ignored, so no value needs a fallback: 6 is binary 110, whose low bits 10
    // give the mark of 2.
    const Case cases[] = {{0, '-'}, {1, '/'}, {2, '~'}, {3, '?'}, {4, '-'}, {6, '~'}, {0xFFFF, '?'}};
    for (const Case& c : cases) EXPECT_EQ(level_variant_char(c.variant), c.mark) << c.variant;
}

TEST(OtherTables, LastEntryAndFallback) {
    EXPECT_EQ(aid_name(0), "Auto Brake");
    EXPECT_EQ(aid_name(7), "Steering Help");
    EXPECT_EQ(aid_name(8), "???");
    EXPECT_EQ(aid_name(-1), "???");
    EXPECT_EQ(tyre_name(0), "Soft Drys");
    EXPECT_EQ(tyre_name(5), "Monsoon");
    EXPECT_EQ(tyre_name(6), "???");
    EXPECT_EQ(lmh_name(0), "Low");
    EXPECT_EQ(lmh_name(2), "High");
    EXPECT_EQ(lmh_name(3), "???");
}

}  // namespace
}  // namespace pitwise
