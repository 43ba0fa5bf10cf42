// The command line's loop over files on several threads: results in the
// order of the walk, a stop that lets nothing later through, a bounded
// window, a context of its own for each worker, no thread for a short run,
// and a failure thrown in its turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cli/ordered_jobs.hpp"

namespace pitwise {
namespace {

// A walk over files named "0" to "count - 1".
struct NumberedWalk {
    std::size_t count;
    std::size_t visited = 0;

    template <typename Visit>
    void operator()(Visit&& visit) {
        for (std::size_t i = 0; i < count; ++i) {
            ++visited;
            if (!visit(FileToRead{std::to_string(i), 0})) return;
        }
    }
};

// Work of uneven length, so that later files often finish first: the
// number, after a spin of its own length.
std::size_t uneven_work(const FileToRead& file, RunContext&) {
    const std::size_t number = std::stoul(file.name);
    const std::size_t rounds = (number * 7919) % 97 * 200;
    std::uint8_t bytes[64] = {};
    for (std::size_t i = 0; i < rounds; ++i) bytes[i % 64] = static_cast<std::uint8_t>(bytes[(i + 1) % 64] + i);
    volatile std::uint8_t kept = bytes[number % 64];  // the spin is not optimised away
    static_cast<void>(kept);
    return number;
}

TEST(OrderedJobs, ResultsComeInTheWalksOrder) {
    for (const unsigned jobs : {1u, 2u, 4u, 16u}) {
        SCOPED_TRACE(jobs);
        NumberedWalk walk{300};
        std::vector<std::size_t> consumed;
        run_in_order<std::size_t>({jobs, 0}, walk, uneven_work,
                                  [&](std::size_t number) {
                                      consumed.push_back(number);
                                      return true;
                                  },
                                  nullptr);
        std::vector<std::size_t> expected(300);
        for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i;
        EXPECT_EQ(consumed, expected);
    }
}

TEST(OrderedJobs, NothingAfterTheStopReachesTheConsumer) {
    for (const unsigned jobs : {1u, 3u, 8u}) {
        for (const std::size_t stop_at : {std::size_t{0}, std::size_t{1}, std::size_t{17}, std::size_t{99}}) {
            SCOPED_TRACE(std::to_string(jobs) + " jobs, stop at " + std::to_string(stop_at));
            NumberedWalk walk{100};
            std::vector<std::size_t> consumed;
            run_in_order<std::size_t>({jobs, 0}, walk, uneven_work,
                                      [&](std::size_t number) {
                                          consumed.push_back(number);
                                          return number != stop_at;
                                      },
                                      nullptr);
            ASSERT_EQ(consumed.size(), stop_at + 1);
            EXPECT_EQ(consumed.back(), stop_at);
            // The walk stopped too, within the window of files in flight.
            EXPECT_LE(walk.visited, stop_at + 1 + OrderedWorkers::kWindowPerJob * jobs);
        }
    }
}

// At any file the walk yields, the files yielded and not yet consumed are
// at most the window, whatever the speed of the consumer (which runs on the
// workers: the count is shared).
TEST(OrderedJobs, FilesInFlightStayWithinTheWindow) {
    for (const unsigned jobs : {2u, 5u}) {
        SCOPED_TRACE(jobs);
        std::size_t yielded = 0;
        std::atomic<std::size_t> consumed = 0;
        std::size_t most_in_flight = 0;
        const auto walk = [&](auto&& visit) {
            for (std::size_t i = 0; i < 200; ++i) {
                most_in_flight = std::max(most_in_flight, yielded - consumed);
                ++yielded;
                if (!visit(FileToRead{std::to_string(i), 0})) return;
            }
        };
        run_in_order<std::size_t>({jobs, 0}, walk, uneven_work,
                                  [&](std::size_t) {
                                      ++consumed;
                                      return true;
                                  },
                                  nullptr);
        EXPECT_EQ(consumed, 200u);
        EXPECT_LE(most_in_flight, OrderedWorkers::kWindowPerJob * jobs);
    }
}

// Results of 1,000 bytes against a window of 4,000: while the oldest file
// is held up, the other workers start no more files than the window's
// bytes take (three results, the fourth one over them, besides the files
// being read), and every file still comes in order once it is read.
TEST(OrderedJobs, TheWindowsBytesHoldBackTheWorkersBehindASlowFile) {
    struct Sized {
        std::size_t number;
        std::string text;
    };
    constexpr unsigned kJobs = 4;
    const std::size_t text_bytes = 1000;
    const std::size_t result_bytes = bytes_held(Sized{0, std::string(text_bytes, 'x')});
    std::mutex mutex;
    std::condition_variable more_started;
    std::size_t started = 0;
    std::size_t most_started = 0;  // while file 0 is held up
    bool zero_done = false;
    const auto work = [&](const FileToRead& file, RunContext&) {
        const std::size_t number = std::stoul(file.name);
        std::unique_lock<std::mutex> lock(mutex);
        ++started;
        if (!zero_done) most_started = std::max(most_started, started);
        more_started.notify_all();
        if (number == 0) {
            // Held up until far more files than the window's bytes allow
            // have started, or long enough for them to have started.
            more_started.wait_for(lock, std::chrono::milliseconds(300), [&] { return started > 40; });
            zero_done = true;
        }
        return Sized{number, std::string(text_bytes, 'x')};
    };
    NumberedWalk walk{100};
    std::vector<std::size_t> consumed;
    run_in_order<Sized>({kJobs, 0, 4 * result_bytes}, walk, work,
                        [&](Sized&& result) {
                            consumed.push_back(result.number);
                            return true;
                        },
                        nullptr);
    ASSERT_EQ(consumed.size(), 100u);
    EXPECT_TRUE(std::is_sorted(consumed.begin(), consumed.end()));
    EXPECT_LE(most_started, 1 + 4 + (kJobs - 1));  // file 0, the results held, the files being read
    EXPECT_GT(most_started, 1u);                    // the others did not wait for file 0
}

// File 0 held up until the next 40 are read: once it is read, the 41
// results come in one run, which is taken a few at a time without the lock.
// A stop or a failure within that run still ends it there: nothing after it
// is consumed, and a failure comes out after the results before it.
TEST(OrderedJobs, AStopOrAFailureEndsARunOfResultsTakenInOneGo) {
    enum class Ending { stop, failure };
    for (const Ending ending : {Ending::stop, Ending::failure}) {
        for (const std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{20}, std::size_t{40}}) {
            SCOPED_TRACE(std::to_string(ending == Ending::stop ? 0 : 1) + ", at " + std::to_string(at));
            std::mutex mutex;
            std::condition_variable read;
            std::size_t read_count = 0;
            const auto work = [&](const FileToRead& file, RunContext&) {
                const std::size_t number = std::stoul(file.name);
                std::unique_lock<std::mutex> lock(mutex);
                if (number == 0) read.wait_for(lock, std::chrono::seconds(5), [&] { return read_count >= 40; });
                ++read_count;
                read.notify_all();
                if (ending == Ending::failure && number == at) throw std::runtime_error("file");
                return number;
            };
            NumberedWalk walk{100};
            std::vector<std::size_t> consumed;
            const auto run = [&] {
                run_in_order<std::size_t>({4, 0}, walk, work,
                                          [&](std::size_t number) {
                                              consumed.push_back(number);
                                              return ending != Ending::stop || number != at;
                                          },
                                          nullptr);
            };
            std::vector<std::size_t> expected;
            for (std::size_t i = 0; i < at; ++i) expected.push_back(i);
            if (ending == Ending::stop) {
                expected.push_back(at);
                run();
            } else {
                EXPECT_THROW(run(), std::runtime_error);
            }
            EXPECT_EQ(consumed, expected);
        }
    }
}

// Which thread read each file, with which context.
struct Readers {
    std::mutex mutex;
    std::map<std::thread::id, std::set<const RunContext*>> contexts;

    std::size_t operator()(const FileToRead& file, RunContext& run) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            contexts[std::this_thread::get_id()].insert(&run);
        }
        return uneven_work(file, run);
    }
};

TEST(OrderedJobs, EachWorkerHasAContextOfItsOwn) {
    Readers readers;
    NumberedWalk walk{400};
    run_in_order<std::size_t>({6, 0}, walk, std::ref(readers), [](std::size_t) { return true; }, nullptr);
    std::set<const RunContext*> all;
    for (const auto& [thread, contexts] : readers.contexts) {
        EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_EQ(contexts.size(), 1u);
        all.insert(contexts.begin(), contexts.end());
    }
    EXPECT_LE(readers.contexts.size(), 6u);
    EXPECT_EQ(all.size(), readers.contexts.size());
}

// A run of serial_up_to files or fewer reads them on the calling thread;
// one file more, and every file goes to the workers.
TEST(OrderedJobs, AShortRunStartsNoThread) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{8}, std::size_t{9}}) {
        SCOPED_TRACE(count);
        Readers readers;
        NumberedWalk walk{count};
        std::vector<std::size_t> consumed;
        run_in_order<std::size_t>({8, 8}, walk, std::ref(readers),
                                  [&](std::size_t number) {
                                      consumed.push_back(number);
                                      return true;
                                  },
                                  nullptr);
        EXPECT_EQ(consumed.size(), count);
        EXPECT_TRUE(std::is_sorted(consumed.begin(), consumed.end()));
        const bool here = readers.contexts.count(std::this_thread::get_id()) != 0;
        EXPECT_EQ(here, count > 0 && count <= 8);
        if (count > 8) {
            EXPECT_LE(readers.contexts.size(), 8u);
        }
    }
}

// A failure of a file's work comes out of the run when that file's turn
// comes, after every file before it was consumed.
TEST(OrderedJobs, AFailureIsThrownInItsTurn) {
    for (const unsigned jobs : {1u, 4u}) {
        SCOPED_TRACE(jobs);
        NumberedWalk walk{50};
        std::vector<std::size_t> consumed;
        const auto work = [](const FileToRead& file, RunContext& run) {
            const std::size_t number = uneven_work(file, run);
            if (number == 13) throw std::runtime_error("file 13");
            return number;
        };
        EXPECT_THROW(run_in_order<std::size_t>({jobs, 0}, walk, work,
                                               [&](std::size_t number) {
                                                   consumed.push_back(number);
                                                   return true;
                                               },
                                               nullptr),
                     std::runtime_error);
        ASSERT_EQ(consumed.size(), 13u);
        EXPECT_EQ(consumed.back(), 12u);
    }
}

}  // namespace
}  // namespace pitwise
