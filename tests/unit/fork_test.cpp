// A run context holds buffers only, so a process that forks after reading a
// file can go on reading with the same context in the child.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "pitwise/pitwise.hpp"
#include "support/gp3_builder.hpp"

namespace pitwise {
namespace {

// Whether the file reads as a report with a correct checksum.
bool reads_clean(const testing::Bytes& file, RunContext& context) {
    const FileFacts facts = read_facts(ByteView(file.data(), file.size()), ReadOptions{}, context);
    return facts.report() != nullptr && !facts.checksum_mismatch;
}

TEST(Fork, AContextReadsInTheChildAfterAForkAsBefore) {
    // A saved game's packed body is large (well past 16 KiB), as real files are.
    const testing::Bytes good = testing::make_file(
        testing::kKindQuickRace, testing::realistic_saved_game(testing::Release::v113).bytes());
    const testing::Bytes bad = testing::make_file(testing::kKindQuickRace,
                                                  testing::realistic_saved_game(testing::Release::v113).bytes(),
                                                  true, testing::Trailer::wrong);
    RunContext context;
    ASSERT_TRUE(reads_clean(good, context));

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The child: the same context, a file with right sums and one without.
        const bool right = reads_clean(good, context) && !reads_clean(bad, context) && reads_clean(good, context);
        _exit(right ? 0 : 1);
    }
    // The parent waits at most a minute: a child that hangs fails the test.
    int status = 0;
    pid_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the child did not finish within a minute";
    }
    ASSERT_EQ(done, child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's sums were wrong";
    EXPECT_TRUE(reads_clean(good, context));
}

}  // namespace
}  // namespace pitwise
#endif
