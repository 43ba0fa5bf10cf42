// The two text forms of a millisecond count.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "report/time_text.hpp"

namespace pitwise {
namespace {

struct TimeCase {
    std::uint32_t value;
    const char* lap;   // short form
    const char* race;  // long form
};

// From long texts to placeholders and back, so that a text which kept bytes
// of the one before would show.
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

TEST(TimeText, BothForms) {
    for (const TimeCase& c : kTimeCases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(lap_time_text(c.value).view(), c.lap);
        EXPECT_EQ(race_time_text(c.value).view(), c.race);
        EXPECT_STREQ(lap_time_text(c.value).c_str(), c.lap);
        EXPECT_STREQ(race_time_text(c.value).c_str(), c.race);
    }
}

// Texts are values: several can be used together, as one line of the report does.
TEST(TimeText, TextsAreIndependentValues) {
    const TimeText first = lap_time_text(83456);
    const TimeText second = lap_time_text(0x0FFFFFFF);
    const TimeText none = race_time_text(0xFFFFFFFF);
    EXPECT_EQ(first.view(), "1:23.456");
    EXPECT_EQ(second.view(), "4473:55.455");
    EXPECT_EQ(none.view(), "------------");
}

}  // namespace
}  // namespace pitwise
