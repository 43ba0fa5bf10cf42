// The child-process runner of the tests (support/run_tool.hpp): it reads the
// child's standard output and standard error together, so that a child that
// fills one pipe while the runner waits on the other cannot stop the suite.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "support/run_tool.hpp"
#include "support/windows_command.hpp"

namespace pitwise::testing {
namespace {

// `run` on a thread of its own, waited for at most two minutes. A runner that
// reads one pipe to its end before the other waits for ever on the child
// below; that thread cannot be stopped, so the test program ends with a
// message, which ends the child too (its pipes lose their reader).
ToolRun within_two_minutes(ToolRun (*run)(const std::string&), const std::string& directory) {
    const auto result = std::make_shared<std::promise<ToolRun>>();
    std::future<ToolRun> done = result->get_future();
    std::thread([result, run, directory] {
        try {
            result->set_value(run(directory));
        } catch (...) {
            result->set_exception(std::current_exception());
        }
    }).detach();
    if (done.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
        std::fputs("the runner still waits for the child after two minutes: it does not read both pipes at once\n",
                   stderr);
        std::fflush(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);  // no ScratchDir destructor runs
        std::_Exit(1);
    }
    return done.get();
}

// 256 KiB of text in lines ending in CRLF, which the command interpreters
// copy as they are: several times what a pipe holds.
std::string block_of_text() {
    std::string text;
    char line[80];
    for (int i = 0; text.size() < 256 * 1024; ++i) {
        std::snprintf(line, sizeof line, "line %06d of a block of text written to both outputs\r\n", i);
        text += line;
    }
    return text;
}

// The child copies the file to standard output, then to standard error, then
// to standard output again, and ends with status 3: a runner reading either
// pipe to its end first waits while the child waits for the other to be read.
ToolRun copy_to_both_outputs(const std::string& directory) {
#if defined(_WIN32)
    return run_command_line("cmd.exe /d /c \"type block.txt& type block.txt 1>&2& type block.txt& exit 3\"", directory);
#else
    return run_tool("/bin/sh", {"-c", "cat block.txt; cat block.txt >&2; cat block.txt; exit 3"}, directory);
#endif
}

TEST(RunTool, ReadsStandardOutputAndErrorTogether) {
    ScratchDir dir;
    const std::string block = block_of_text();
    std::ofstream(dir.file("block.txt"), std::ios::binary) << block;
    const ToolRun run = within_two_minutes(copy_to_both_outputs, dir.path());
    EXPECT_EQ(run.status, 3);
    // Compared by size first: a mismatch of 768 KiB is no message to print.
    ASSERT_EQ(run.out.size(), 2 * block.size());
    ASSERT_EQ(run.err.size(), block.size());
    EXPECT_TRUE(run.out == block + block);
    EXPECT_TRUE(run.err == block);
}

}  // namespace
}  // namespace pitwise::testing
