// Files read on several threads, results taken in the order named.
//
// run_in_order maps each file that a walk yields to a result, on up to
// `jobs` worker threads, each with a RunContext of its own, and hands the
// results to a consumer in the walk's order, one at a time, until the walk
// ends or the consumer says stop. Nothing of a file after the one at which
// the consumer stopped reaches it.
//
// The consumer runs on the worker that has just read the oldest file in
// flight: it takes that result and every one read after it in a row, while
// the other workers read on. The calling thread only walks and queues
// files, so a wake of it that comes late (every processor busy) costs no
// worker a file to read: the queue holds enough for the while.
//
// What is held at once is bounded: the workers' contexts and a window of
// files in flight (queued, being read, or read and waiting for their turn),
// at most 32 files a job and, of the results read and waiting, about
// `window_bytes`: over it, a worker starts no file but the oldest. The
// calling thread sleeps while the window is full and wakes when a quarter
// of it is free; a worker woken for a file wakes the next while files wait.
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
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/callable_ref.hpp"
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
    static constexpr std::size_t kWindowBytes = 768 * 1024;
    unsigned jobs = 1;             // workers at most; 1: on the calling thread
    std::size_t serial_up_to = 0;  // a run of this many files or fewer stays on the calling thread
    std::size_t window_bytes = kWindowBytes;  // of results read and waiting for their turn, about
};

// What a result holds, for the window's bytes: its own size and, when it has
// a text, the text's.
template <typename Result>
std::size_t bytes_held(const Result& result) {
    if constexpr (requires { result.text.capacity(); }) return sizeof(Result) + result.text.capacity();
    return sizeof(Result);
}

// The threads behind run_in_order, blind to the type of the results: it
// hands out slots of a window; `task` fills slot `slot` from a file and
// says how many bytes the result holds, and `take` takes the result of a
// slot, in the walk's order, false to stop the run. Both are called on the
// threads until the destructor has joined them: what they refer to must
// outlive the OrderedWorkers.
class OrderedWorkers {
public:
    using Task = CallableRef<std::size_t(std::size_t slot, const FileToRead& file, RunContext& run)>;
    using Take = CallableRef<bool(std::size_t slot)>;
    using Timeout = std::optional<std::chrono::milliseconds>;
    static constexpr std::size_t kWindowPerJob = 32;  // files in flight for each job, at most

    OrderedWorkers(unsigned jobs, std::size_t window_bytes, Task task, Take take);
    ~OrderedWorkers();  // drops the files not yet taken, waits for those being read
    OrderedWorkers(const OrderedWorkers&) = delete;
    OrderedWorkers& operator=(const OrderedWorkers&) = delete;

    std::size_t window() const { return done_.size(); }

    // Waits while the window is full, until a quarter of it is free or the
    // run has stopped; false when `timeout` passed first.
    bool wait_for_room(Timeout timeout);
    // Queues the next file, when the window has room; false once the run
    // has stopped (the file is dropped).
    bool push(FileToRead file);
    // Waits until every file queued has been taken or the run has stopped,
    // and no result is being taken; false when `timeout` passed first.
    bool wait_for_end(Timeout timeout);
    // The results taken so far.
    std::size_t taken();
    // Throws the failure that stopped the run, if one did: of a file's
    // task, in that file's turn, or of `take`.
    void throw_failure();

private:
    void start_worker();
    void work();
    void read_into(std::size_t slot, const FileToRead& file, RunContext& run, std::unique_lock<std::mutex>& lock);
    void take_in_order(std::unique_lock<std::mutex>& lock);
    // With the lock held:
    bool may_start() const {
        return !queue_.empty() && !stopped_ && (held_bytes_ < window_bytes_ || queue_.front().first == oldest_);
    }
    bool caller_may_go() const;
    void wake_caller();

    Task task_;
    Take take_;
    unsigned jobs_;
    std::size_t window_bytes_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable work_ready_;  // a file may be started, or the run ends
    std::condition_variable caller_;      // what the calling thread waits for came
    std::deque<std::pair<std::size_t, FileToRead>> queue_;
    std::vector<char> done_;                   // by slot
    std::vector<std::size_t> bytes_;           // by slot, of a result read
    std::vector<std::exception_ptr> failures_; // by slot
    std::size_t oldest_ = 0;                   // the slot of the oldest file in flight
    std::size_t in_flight_ = 0;
    std::size_t ready_ = 0;                    // files read in a row from the oldest on
    std::size_t held_bytes_ = 0;               // of the results read and not yet taken
    std::size_t taken_ = 0;
    unsigned waiting_ = 0;                     // workers waiting for a file
    enum class CallerWaits { no, room, end } caller_waits_ = CallerWaits::no;
    bool taking_ = false;                      // a thread is taking results
    bool stopped_ = false;                     // by `take`, or by a failure
    std::exception_ptr failure_;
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
    RunContext run;
    const auto serial = [&](const FileToRead& file) {
        const bool going = consume(work(file, run));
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
        const auto task = [&](std::size_t slot, const FileToRead& f, RunContext& own) {
            return bytes_held((*slots)[slot].emplace(work(f, own)));
        };
        const auto take = [&](std::size_t slot) {
            Result result = std::move(*(*slots)[slot]);
            (*slots)[slot].reset();
            return consume(std::move(result));
        };
        std::optional<OrderedWorkers> workers;  // after task and take: its threads end before they do
        const OrderedWorkers::Timeout timeout = progress ? OrderedWorkers::Timeout(progress->interval()) : std::nullopt;
        std::size_t shown = 0;  // files the progress line has heard of as taken
        const auto show = [&] {
            if (!progress) return;
            const std::size_t taken = workers->taken();
            progress->done(taken - shown);
            shown = taken;
            progress->tick();
        };
        const auto queue = [&](FileToRead file) {
            while (!workers->wait_for_room(timeout)) show();
            if (progress) show();
            return workers->push(std::move(file));
        };
        walk([&](FileToRead file) {
            found();
            if (workers) return queue(std::move(file));
            first.push_back(std::move(file));
            if (first.size() <= plan.serial_up_to) return true;
            workers.emplace(plan.jobs, plan.window_bytes, task, take);
            slots.emplace(workers->window());
            for (FileToRead& waiting : first) {
                if (!queue(std::move(waiting))) return false;
            }
            return true;
        });
        if (progress) progress->walk_ended();
        if (workers) {
            while (!workers->wait_for_end(timeout)) show();
            show();
            workers->throw_failure();
        } else {
            for (const FileToRead& file : first) {
                if (!serial(file)) break;
            }
        }
    }
    if (progress) progress->clear();
}

}  // namespace pitwise
