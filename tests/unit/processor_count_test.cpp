// The processors a process may use: a control group's CPU quota, rounded
// up, caps the affinity mask's count.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cli/processor_count.hpp"

namespace pitwise {
namespace {

TEST(ProcessorCount, QuotaOfAControlGroup) {
    const struct {
        const char* text;
        std::optional<unsigned> processors;
    } cases[] = {
        {"max 100000\n", std::nullopt},       // cgroup v2: no quota
        {"200000 100000\n", 2u},
        {"150000 100000\n", 2u},               // 1.5 processors' time: 2 at work
        {"50000 100000", 1u},
        {"1 100000", 1u},
        {"-1 100000", std::nullopt},           // cgroup v1: no quota
        {"1500000\n 100000\n", 15u},           // v1's two files joined
        {"", std::nullopt},
        {" ", std::nullopt},
        {"100000", std::nullopt},
        {"0 100000", std::nullopt},
        {"100000 0", std::nullopt},
        {"x 100000", std::nullopt},
        {"100000 100000 7", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(processors_of_quota(c.text), c.processors);
    }
}

TEST(ProcessorCount, Cgroup2PathOfTheProcess) {
    EXPECT_EQ(cgroup2_path("0::/user.slice/a.scope\n"), std::optional<std::string_view>("/user.slice/a.scope"));
    EXPECT_EQ(cgroup2_path("12:cpu,cpuacct:/x\n1:name=systemd:/y\n0::/\n"), std::optional<std::string_view>("/"));
    EXPECT_EQ(cgroup2_path("4:memory:/z\n1:cpu:/\n"), std::nullopt);
    EXPECT_EQ(cgroup2_path(""), std::nullopt);
}

TEST(ProcessorCount, QuotaCapsTheAffinity) {
    EXPECT_EQ(usable_processors(15, std::nullopt), 15u);
    EXPECT_EQ(usable_processors(15, 4u), 4u);
    EXPECT_EQ(usable_processors(2, 8u), 2u);
    EXPECT_EQ(usable_processors(0, std::nullopt), 1u);
    EXPECT_EQ(usable_processors(1, std::nullopt), 1u);
}

}  // namespace
}  // namespace pitwise
