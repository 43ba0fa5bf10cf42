// The whole report of every bundled example file, compared with the report
// kept beside the tests (tests/e2e/expected/<name>.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/e2e_support.hpp"

namespace pitwise::testing {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> example_names() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(PITWISE_EXAMPLES_DIR)) {
        if (entry.path().extension() == ".gp3") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(BundledExamples, EveryExampleHasAKeptReport) {
    std::vector<std::string> kept;
    for (const fs::directory_entry& entry : fs::directory_iterator(PITWISE_EXPECTED_DIR)) {
        if (entry.path().extension() == ".txt") kept.push_back(entry.path().stem().string());
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(example_names(), kept);
    EXPECT_EQ(kept, (std::vector<std::string>{"hotlap-100", "hotlap-113", "qualifying-113", "race-100"}));
}

TEST(BundledExamples, WholeReportMatchesTheKeptReport) {
    for (const std::string& name : example_names()) {
        SCOPED_TRACE(name);
        const fs::path expected = fs::path(PITWISE_EXPECTED_DIR) / (name + ".txt");
        ASSERT_TRUE(fs::exists(expected));
        // Run in the examples folder, so that the header line names the file as kept.
        const ToolRun run = run_tool(PITWISE_BINARY, {name + ".gp3"}, PITWISE_EXAMPLES_DIR);
        EXPECT_EQ(run.out, read_text(expected));
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
    }
}

// All four in one run: the reports follow each other in argument order.
TEST(BundledExamples, SeveralExamplesInOneRun) {
    const std::vector<std::string> names = example_names();
    std::vector<std::string> arguments;
    std::string expected;
    for (const std::string& name : names) {
        arguments.push_back(name + ".gp3");
        const std::string report = read_text(fs::path(PITWISE_EXPECTED_DIR) / (name + ".txt"));
        expected += expected.empty() ? report : report.substr(kBanner.size());
    }
    const ToolRun run = run_tool(PITWISE_BINARY, arguments, PITWISE_EXAMPLES_DIR);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.status, 0);
}

}  // namespace
}  // namespace pitwise::testing
