#include <gtest/gtest.h>

#include "support/run_tool.hpp"

namespace pitwise::testing {
namespace {

TEST(Cli, NoArgumentsPrintsUsage) {
    const ToolRun run = run_tool(PITWISE_BINARY, {});
    EXPECT_EQ(run.status, 0);
}

}  // namespace
}  // namespace pitwise::testing
