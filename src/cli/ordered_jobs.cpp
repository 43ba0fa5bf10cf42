#include "cli/ordered_jobs.hpp"

#include <system_error>

namespace pitwise {

OrderedWorkers::OrderedWorkers(unsigned jobs, Task task)
    : task_(std::move(task)), jobs_(jobs), done_(kWindowPerJob * jobs), failures_(done_.size()) {}

OrderedWorkers::~OrderedWorkers() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
        queue_.clear();
    }
    work_ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

// Workers start as files come, one more whenever no worker waits for the
// file just queued: a short run starts no more threads than it has files.
void OrderedWorkers::start_worker() {
    try {
        threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // No more threads to be had: those running go on; with none at
        // all, the files are read on the calling thread (push).
        jobs_ = static_cast<unsigned>(threads_.size());
    }
}

std::size_t OrderedWorkers::push(FileToRead file) {
    const std::size_t slot = (oldest_ + in_flight_) % window();
    if (jobs_ > 0) {
        bool start = false;
        bool wake = false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ++in_flight_;
            queue_.emplace_back(slot, std::move(file));
            start = threads_.size() < jobs_ && waiting_ < queue_.size();
            // Onto an empty queue: one waiting worker is woken, and it wakes
            // the next while files are left (work), so that this thread
            // does not wake a worker for every file.
            wake = waiting_ > 0 && queue_.size() == 1;
        }
        if (start) start_worker();
        if (!threads_.empty()) {
            if (wake) work_ready_.notify_one();
            return slot;
        }
        // Not one thread could be started: the file is read here.
        const std::lock_guard<std::mutex> lock(mutex_);
        file = std::move(queue_.back().second);
        queue_.pop_back();
        --in_flight_;
    }
    if (!inline_run_) inline_run_.emplace();
    std::exception_ptr failure;
    try {
        task_(slot, file, *inline_run_);
    } catch (...) {
        failure = std::current_exception();
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    ++in_flight_;
    failures_[slot] = failure;
    mark_done(slot);
    return slot;
}

void OrderedWorkers::mark_done(std::size_t slot) {
    done_[slot] = 1;
    while (ready_ < in_flight_ && done_[(oldest_ + ready_) % window()] != 0) ++ready_;
}

std::optional<std::size_t> OrderedWorkers::next_done(bool wait, std::optional<std::chrono::milliseconds> timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto enough = [this] { return enough_done(); };
    if (wait && !timeout) oldest_done_.wait(lock, enough);
    else if (wait) oldest_done_.wait_for(lock, *timeout, enough);
    if (ready_ == 0) return std::nullopt;
    if (failures_[oldest_]) {
        std::exception_ptr failure = std::exchange(failures_[oldest_], nullptr);
        std::rethrow_exception(failure);
    }
    return oldest_;
}

void OrderedWorkers::release() {
    const std::lock_guard<std::mutex> lock(mutex_);
    done_[oldest_] = 0;
    oldest_ = (oldest_ + 1) % window();
    --in_flight_;
    --ready_;
}

void OrderedWorkers::work() {
    RunContext run;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ++waiting_;
        work_ready_.wait(lock, [this] { return ending_ || !queue_.empty(); });
        --waiting_;
        if (ending_) return;
        auto [slot, file] = std::move(queue_.front());
        queue_.pop_front();
        const bool wake_next = waiting_ > 0 && !queue_.empty();
        lock.unlock();
        if (wake_next) work_ready_.notify_one();
        std::exception_ptr failure;
        try {
            task_(slot, file, run);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        failures_[slot] = failure;
        const bool enough_before = enough_done();
        mark_done(slot);
        if (!enough_before && enough_done()) oldest_done_.notify_one();
    }
}

}  // namespace pitwise
