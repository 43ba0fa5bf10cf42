// The progress line on a fake clock: nothing in the first second, then the
// count, drawn again at most every interval over the last one, and blanked
// out at the end.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "cli/progress_line.hpp"

namespace pitwise {
namespace {

using std::chrono::milliseconds;

// A line of `width` blanks between two carriage returns: a drawing blanked out.
std::string blanked(std::size_t width) {
    std::string text(width + 2, ' ');
    text.front() = '\r';
    text.back() = '\r';
    return text;
}

class Progress : public ::testing::Test {
protected:
    ProgressLine line(std::optional<std::size_t> named) {
        return ProgressLine(show_, clock_, {milliseconds(1000), milliseconds(250)}, named);
    }
    // What was shown since the last call.
    std::string shown() { return std::exchange(shown_, {}); }

    std::chrono::steady_clock::time_point now_{};
    std::string shown_;

    // What the line is given to show its text and read the clock: they refer to the fixture.
    struct Terminal {
        std::string& shown;
        void operator()(std::string_view text) const { shown += text; }
    };
    struct FakeClock {
        const std::chrono::steady_clock::time_point& now;
        std::chrono::steady_clock::time_point operator()() const { return now; }
    };
    const Terminal show_{shown_};
    const FakeClock clock_{now_};
};

TEST_F(Progress, FilesDoneOfFilesNamedAfterTheDelay) {
    ProgressLine progress = line(12);
    for (int i = 0; i < 3; ++i) progress.done();
    now_ += milliseconds(999);
    progress.tick();
    EXPECT_EQ(shown(), "");  // a run shorter than the delay shows nothing
    now_ += milliseconds(1);
    progress.done();
    EXPECT_EQ(shown(), "\rpitwise: 4 of 12 files");
    now_ += milliseconds(249);
    progress.done();
    EXPECT_EQ(shown(), "");  // not again within the interval
    now_ += milliseconds(1);
    progress.tick();
    EXPECT_EQ(shown(), "\rpitwise: 5 of 12 files");
    for (int i = 0; i < 7; ++i) progress.done();
    progress.clear();
    EXPECT_EQ(shown(), blanked(std::string_view("pitwise: 5 of 12 files").size()));
    progress.clear();
    EXPECT_EQ(shown(), "");
}

TEST_F(Progress, FoundSoFarWhileTheWalkGoesOn) {
    ProgressLine progress = line(std::nullopt);
    for (int i = 0; i < 1200; ++i) progress.found();
    for (int i = 0; i < 950; ++i) progress.done();
    now_ += milliseconds(1500);
    progress.tick();
    const std::string first = "pitwise: 950 files read, 1200 found so far";
    EXPECT_EQ(shown(), "\r" + first);
    // Once the walk has ended the count is known; the shorter line is drawn
    // over the longer one, blanks after it.
    progress.walk_ended();
    now_ += milliseconds(250);
    progress.tick();
    const std::string next = "pitwise: 950 of 1200 files";
    std::string redrawn = blanked(first.size() - next.size());
    redrawn.insert(1, next);
    redrawn.append(next);
    EXPECT_EQ(shown(), redrawn);
    progress.clear();
    EXPECT_EQ(shown(), blanked(next.size()));
}

TEST_F(Progress, AShortRunLeavesNothing) {
    ProgressLine progress = line(2);
    progress.done();
    progress.done();
    progress.clear();
    EXPECT_EQ(shown(), "");
}

}  // namespace
}  // namespace pitwise
