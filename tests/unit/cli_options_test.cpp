#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "cli/options.hpp"

namespace pitwise {
namespace {

// The text after "-z", read the way atol reads a number, clamped to 32 bits.
TEST(CliOptions, VersionNumberIsReadLikeAtol) {
    const struct {
        const char* text;
        std::int32_t expected;
    } cases[] = {
        {"100", 100},
        {"113", 113},
        {"", 0},
        {"abc", 0},
        {"-5", -5},
        {"12x", 12},
        {"+113", 113},
        {" 105", 105},
        {"\t\n 7", 7},
        {"--5", 0},
        {"+-5", 0},
        {"- 5", 0},
        {"1 2", 1},
        {"0000113", 113},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"99999999999", INT32_MAX},
        {"99999999999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"-99999999999", INT32_MIN},
        {"-99999999999999999999999999", INT32_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_version_number(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(CliOptions, ScanSetsUsageAndForcedVersion) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        bool usage;
        std::int32_t forced_version;
    } cases[] = {
        {"no arguments", {}, true, 0},
        {"files only", {"a.gp3", "b.gp3"}, false, 0},
        {"-z first", {"-z100", "a.gp3", "b.gp3"}, false, 100},
        {"-z between files", {"a.gp3", "-z100", "b.gp3"}, false, 100},
        {"-z last", {"a.gp3", "b.gp3", "-z100"}, false, 100},
        {"-z alone", {"-z113"}, false, 113},
        {"last -z counts", {"-z100", "a.gp3", "-z113"}, false, 113},
        {"last -z counts, also when it detects", {"-z100", "a.gp3", "-z"}, false, 0},
        {"bare -z", {"-z", "a.gp3"}, false, 0},
        {"-z with letters", {"-zabc", "a.gp3"}, false, 0},
        {"-z negative", {"-z-5", "a.gp3"}, false, -5},
        {"-z digits then letters", {"-z12x", "a.gp3"}, false, 12},
        {"-z with plus sign", {"-z+113", "a.gp3"}, false, 113},
        {"-z with leading blank", {"-z 105", "a.gp3"}, false, 105},
        {"-z clamped high", {"-z99999999999", "a.gp3"}, false, INT32_MAX},
        {"-z clamped low", {"-z-99999999999", "a.gp3"}, false, INT32_MIN},
        {"-? first", {"-?", "a.gp3"}, true, 0},
        {"-? after files", {"a.gp3", "b.gp3", "-?"}, true, 0},
        {"-h between files", {"a.gp3", "-h", "b.gp3"}, true, 0},
        {"-h with -z", {"-z100", "-h"}, true, 100},
        {"-h with trailing text", {"-help"}, true, 0},
        {"-v with a number", {"-v3", "a.gp3"}, false, 0},
        {"-H is not -h", {"-H"}, false, 0},
        {"-Z is not -z", {"-Z100", "a.gp3"}, false, 0},
        {"-V", {"-V", "a.gp3"}, false, 0},
        {"unknown option", {"-x", "a.gp3"}, false, 0},
        {"lone -", {"-"}, false, 0},
        {"empty argument is no option", {""}, false, 0},
        {"z without dash is a file", {"z100"}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Options options = scan_options(c.arguments);
        EXPECT_EQ(options.usage, c.usage);
        EXPECT_EQ(options.forced_version, c.forced_version);
    }
}

// The long options; the last of --json and --csv counts, and unknown long
// options are ignored like unknown short ones.
TEST(CliOptions, LongOptions) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        OutputMode mode;
        bool utf8;
        bool help;
        bool version;
    } cases[] = {
        {"none", {"a.gp3"}, OutputMode::text, false, false, false},
        {"--json", {"--json", "a.gp3"}, OutputMode::json, false, false, false},
        {"--csv after the file", {"a.gp3", "--csv"}, OutputMode::csv, false, false, false},
        {"--json then --csv", {"--json", "a.gp3", "--csv"}, OutputMode::csv, false, false, false},
        {"--csv then --json", {"--csv", "--json", "a.gp3"}, OutputMode::json, false, false, false},
        {"--utf8", {"--utf8", "a.gp3"}, OutputMode::text, true, false, false},
        {"--help", {"--help"}, OutputMode::text, false, true, false},
        {"--version", {"a.gp3", "--version"}, OutputMode::text, false, false, true},
        {"unknown long option", {"--jsonl", "--utf-8", "--", "a.gp3"}, OutputMode::text, false, false, false},
        {"a long option is matched whole", {"--JSON", "--json=1"}, OutputMode::text, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Options options = scan_options(c.arguments);
        EXPECT_EQ(options.mode, c.mode);
        EXPECT_EQ(options.utf8, c.utf8);
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.version, c.version);
        EXPECT_FALSE(options.usage);
        EXPECT_EQ(options.forced_version, 0);
    }
}

}  // namespace
}  // namespace pitwise
