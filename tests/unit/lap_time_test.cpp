// The two text forms of a millisecond count and the splitting into units.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "report/lap_time.hpp"

namespace pitwise {
namespace {

struct TimeCase {
    std::uint32_t value;
    const char* lap;   // short form
    const char* race;  // long form
};

// In this order the static buffers go from a long text to a placeholder and
// back, so a text that leaves bytes of the one before shows.
const TimeCase kTimeCases[] = {
    {0, "0:00.000", "0h00m00.000s"},
    {83456, "1:23.456", "0h01m23.456s"},
    {3723004, "62:03.004", "1h02m03.004s"},
    {999, "0:00.999", "0h00m00.999s"},
    {59999, "0:59.999", "0h00m59.999s"},
    {60000, "1:00.000", "0h01m00.000s"},
    {599999, "9:59.999", "0h09m59.999s"},
    {600000, "10:00.000", "0h10m00.000s"},
    {3599999, "59:59.999", "0h59m59.999s"},
    {3600000, "60:00.000", "1h00m00.000s"},
    {36000000, "600:00.000", "10h00m00.000s"},
    {0x0FFFFFFF, "4473:55.455", "74h33m55.455s"},
    {0x10000000, "-:--.---", "------------"},
    {0x0FFFFFFF, "4473:55.455", "74h33m55.455s"},
    {0xFFFFFFFF, "-:--.---", "------------"},
    {0x80000000, "-:--.---", "------------"},
    {0x1000FFFF, "-:--.---", "------------"},
};

TEST(FormatTime, BothFormsIntoTheirStaticBuffers) {
    for (const TimeCase& c : kTimeCases) {
        SCOPED_TRACE(c.value);
        EXPECT_STREQ(format_lap_time(nullptr, c.value), c.lap);
        EXPECT_STREQ(format_race_time(nullptr, c.value), c.race);
    }
}

TEST(FormatTime, BothFormsIntoACallersBuffer) {
    for (const TimeCase& c : kTimeCases) {
        SCOPED_TRACE(c.value);
        char lap[kLapTimeBufferSize];
        char race[kRaceTimeBufferSize];
        std::memset(lap, 'x', sizeof lap);
        std::memset(race, 'x', sizeof race);
        EXPECT_EQ(format_lap_time(lap, c.value), lap);
        EXPECT_EQ(format_race_time(race, c.value), race);
        EXPECT_STREQ(lap, c.lap);
        EXPECT_STREQ(race, c.race);
    }
}

TEST(FormatTime, CallersBufferLeavesTheStaticOneAlone) {
    const char* kept = format_lap_time(nullptr, 83456);
    char own[kLapTimeBufferSize];
    format_lap_time(own, 3723004);
    EXPECT_STREQ(kept, "1:23.456");
}

TEST(FormatTime, SameFormatterReusesItsBuffer) {
    const char* first = format_lap_time(nullptr, 83456);
    const char* second = format_lap_time(nullptr, 600000);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "10:00.000");

    const char* race_first = format_race_time(nullptr, 83456);
    const char* race_second = format_race_time(nullptr, 0xFFFFFFFF);
    EXPECT_EQ(race_first, race_second);
    EXPECT_STREQ(race_first, "------------");
}

TEST(FormatTime, OneResultOfEachFormatterStayIntactTogether) {
    const char* race = format_race_time(nullptr, 3723004);
    const char* lap = format_lap_time(nullptr, 0x0FFFFFFF);
    EXPECT_NE(static_cast<const void*>(race), static_cast<const void*>(lap));
    EXPECT_STREQ(race, "1h02m03.004s");
    EXPECT_STREQ(lap, "4473:55.455");
    // And the other way round, with placeholders.
    const char* lap2 = format_lap_time(nullptr, 0x10000000);
    const char* race2 = format_race_time(nullptr, 0x0FFFFFFF);
    EXPECT_STREQ(lap2, "-:--.---");
    EXPECT_STREQ(race2, "74h33m55.455s");
}

constexpr std::uint32_t kUntouched = 0xDEADBEEF;

struct SplitCase {
    const char* what;
    std::uint32_t value;
    bool want[4];           // hours, minutes, seconds, milliseconds
    std::uint32_t got[4];   // expected outputs; kUntouched where absent
};

const SplitCase kSplitCases[] = {
    {"all four units", 3723004, {true, true, true, true}, {1, 2, 3, 4}},
    {"no hours: total minutes", 7200000, {false, true, true, true}, {kUntouched, 120, 0, 0}},
    {"milliseconds only: the whole count", 83456, {false, false, false, true},
     {kUntouched, kUntouched, kUntouched, 83456}},
    {"hours and milliseconds: the rest in milliseconds", 3723004, {true, false, false, true},
     {1, kUntouched, kUntouched, 123004}},
    {"seconds only", 3723004, {false, false, true, false}, {kUntouched, kUntouched, 3723, kUntouched}},
    {"largest valid value", 0x0FFFFFFF, {true, true, true, true}, {74, 33, 55, 455}},
};

TEST(SplitMilliseconds, ValidValuesFillTheUnitsAskedFor) {
    for (const SplitCase& c : kSplitCases) {
        SCOPED_TRACE(c.what);
        std::uint32_t out[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
        EXPECT_EQ(split_milliseconds(c.want[0] ? &out[0] : nullptr, c.want[1] ? &out[1] : nullptr,
                                     c.want[2] ? &out[2] : nullptr, c.want[3] ? &out[3] : nullptr,
                                     c.value),
                  1);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.got[i]) << "output " << i;
    }
}

TEST(SplitMilliseconds, AllOutputsAbsentStillValidates) {
    EXPECT_EQ(split_milliseconds(nullptr, nullptr, nullptr, nullptr, 0x0FFFFFFF), 1);
    EXPECT_EQ(split_milliseconds(nullptr, nullptr, nullptr, nullptr, 0x10000000), 0);
}

TEST(SplitMilliseconds, InvalidValuesLeaveOutputsUntouched) {
    for (const std::uint32_t value : {0x10000000u, 0x20000000u, 0x80000000u, 0xF0000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(value);
        std::uint32_t h = kUntouched, m = kUntouched, s = kUntouched, ms = kUntouched;
        EXPECT_EQ(split_milliseconds(&h, &m, &s, &ms, value), 0);
        EXPECT_EQ(h, kUntouched);
        EXPECT_EQ(m, kUntouched);
        EXPECT_EQ(s, kUntouched);
        EXPECT_EQ(ms, kUntouched);
    }
}

}  // namespace
}  // namespace pitwise
