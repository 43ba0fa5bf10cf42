// Files read on several threads, results taken in the order named.
//
// run_in_order maps each file that a walk yields to a result, on up to
// `jobs` worker threads, each with a RunContext of its own, and hands the
// results to a consumer on the calling thread in the walk's order, one at a
// time, until the walk ends or the consumer says stop. Nothing of a file
// after the one at which the consumer stopped reaches it. What is held at
// once is bounded: the workers' contexts and a window of files in flight
// (queued, being read, or read and waiting for their turn), eight files a
// job. The calling thread sleeps while the window is full and wakes when a
// quarter of it can be taken, and a worker woken for a file wakes the next
// while files wait: the calling thread wakes about once for every two files
// a worker reads, and a worker once the queue has run dry.
//
// With one job, or when a run that may use several has no more files than
// `serial_up_to`, no thread is started: each file is read and consumed
// before the next is taken from the walk, as the tool always did.
//
// The library stays single-threaded per call: the threads are the command
// line's, they only wait on condition variables, and they end before
// run_in_order returns.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/progress_line.hpp"
#include "pitwise/run_context.hpp"

namespace pitwise {

// One file as the walk of the command line yields it.
struct FileToRead {
    std::string name;
    int folder_error = 0;  // a folder that -r could not read: the system's error number
    std::size_t named = 0;  // the argument (by index) of the command line it comes from
    std::string skipped = {};  // an entry the board's walk met and does not read: why (empty: a file to read)
};

struct JobsPlan {
    unsigned jobs = 1;             // workers at most; 1: on the calling thread
    std::size_t serial_up_to = 0;  // a run of this many files or fewer stays on the calling thread
};

// The threads behind run_in_order, blind to the type of the results: it
// hands out slots of a window, and `task` fills slot `slot` from a file.
class OrderedWorkers {
public:
    using Task = std::function<void(std::size_t slot, const FileToRead& file, RunContext& run)>;
    static constexpr std::size_t kWindowPerJob = 8;  // files in flight for each job

    OrderedWorkers(unsigned jobs, Task task);
    ~OrderedWorkers();  // drops the files not yet taken, waits for those being read
    OrderedWorkers(const OrderedWorkers&) = delete;
    OrderedWorkers& operator=(const OrderedWorkers&) = delete;

    std::size_t window() const { return done_.size(); }
    bool full() const { return in_flight_ == window(); }
    bool empty() const { return in_flight_ == 0; }

    // Queues the next file; the window must not be full. Returns its slot.
    std::size_t push(FileToRead file);
    // The slot of the oldest file in flight once it has been read; none
    // when it has not. With `wait`, first waits until a quarter of the window (or
    // every file in flight) has been read in order, at most for `timeout`
    // when one is given. A failure of its task is thrown here.
    std::optional<std::size_t> next_done(bool wait, std::optional<std::chrono::milliseconds> timeout);
    // The oldest file's result has been taken: its slot is free again.
    void release();

private:
    void start_worker();
    void work();
    void mark_done(std::size_t slot);  // with the lock held
    bool enough_done() const { return ready_ > 0 && ready_ >= std::min(window() / 4, in_flight_); }

    Task task_;
    unsigned jobs_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable work_ready_;  // a file was queued, or the run ends
    std::condition_variable oldest_done_;
    std::deque<std::pair<std::size_t, FileToRead>> queue_;
    std::vector<char> done_;                   // by slot
    std::vector<std::exception_ptr> failures_; // by slot
    std::size_t oldest_ = 0;                   // the slot of the oldest file in flight
    std::size_t in_flight_ = 0;
    std::size_t ready_ = 0;                    // files read in a row from the oldest on
    unsigned waiting_ = 0;                     // workers waiting for a file
    bool ending_ = false;
    std::optional<RunContext> inline_run_;     // when no thread could be started
};

// Runs `walk(visit)`, which calls visit(FileToRead) for every file in order
// until a visit returns false; maps each file with work(file, run) -> Result
// and calls consume(Result&&) -> bool in order; false stops the run.
// `progress`, when given, hears of every file found and consumed, and is
// cleared before this returns.
template <typename Result, typename Walk, typename Work, typename Consume>
void run_in_order(const JobsPlan& plan, Walk&& walk, Work&& work, Consume&& consume, ProgressLine* progress) {
    bool going = true;
    RunContext run;
    const auto serial = [&](const FileToRead& file) {
        going = consume(work(file, run));
        if (progress) progress->done();
        return going;
    };
    const auto found = [&] {
        if (progress) progress->found();
    };
    if (plan.jobs <= 1) {
        walk([&](FileToRead file) {
            found();
            return serial(file);
        });
        if (progress) progress->walk_ended();
    } else {
        std::vector<FileToRead> first;  // until the run is longer than serial_up_to
        std::optional<std::vector<std::optional<Result>>> slots;
        std::optional<OrderedWorkers> workers;
        // Takes the oldest result, waiting for it when `wait`; false when
        // there is none to take yet.
        const auto take_oldest = [&](bool wait) {
            for (;;) {
                const std::optional<std::size_t> slot = workers->next_done(
                    wait, progress ? std::optional(progress->interval()) : std::nullopt);
                if (progress) progress->tick();
                if (!slot) {
                    if (wait) continue;
                    return false;
                }
                Result result = std::move(*(*slots)[*slot]);
                (*slots)[*slot].reset();
                workers->release();
                going = consume(std::move(result));
                if (progress) progress->done();
                return true;
            }
        };
        const auto queue = [&](FileToRead file) {
            while (going && workers->full()) take_oldest(true);
            while (going && !workers->empty() && take_oldest(false)) {
            }
            if (!going) return false;
            workers->push(std::move(file));
            return true;
        };
        walk([&](FileToRead file) {
            found();
            if (workers) return queue(std::move(file));
            first.push_back(std::move(file));
            if (first.size() <= plan.serial_up_to) return true;
            workers.emplace(plan.jobs, [&](std::size_t slot, const FileToRead& f, RunContext& own) {
                (*slots)[slot].emplace(work(f, own));
            });
            slots.emplace(workers->window());
            for (FileToRead& waiting : first) {
                if (!queue(std::move(waiting))) return false;
            }
            return true;
        });
        if (progress) progress->walk_ended();
        if (workers) {
            while (going && !workers->empty()) take_oldest(true);
        } else {
            for (const FileToRead& file : first) {
                if (!serial(file)) break;
            }
        }
    }
    if (progress) progress->clear();
}

}  // namespace pitwise
