#include <gtest/gtest.h>

#include "e2e/e2e_support.hpp"

namespace pitwise::testing {
namespace {

TEST(Cli, NoArgumentsPrintsBannerAndUsage) {
    const ToolRun run = run_tool(PITWISE_BINARY, {});
    EXPECT_EQ(run.out, kBanner + kUsage);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

}  // namespace
}  // namespace pitwise::testing
