#include "cli/ordered_jobs.hpp"

#include <system_error>

namespace pitwise {

OrderedWorkers::OrderedWorkers(unsigned jobs, Task task)
    : task_(std::move(task)), jobs_(jobs), done_(std::size_t{2} * jobs), failures_(done_.size()) {}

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
    ++in_flight_;
    if (jobs_ > 0) {
        bool start = false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            queue_.emplace_back(slot, std::move(file));
            start = threads_.size() < jobs_ && waiting_ < queue_.size();
        }
        if (start) start_worker();
        if (!threads_.empty()) {
            work_ready_.notify_one();
            return slot;
        }
        // Not one thread could be started: the file is read here.
        file = std::move(queue_.back().second);
        queue_.pop_back();
    }
    if (!inline_run_) inline_run_.emplace();
    try {
        task_(slot, file, *inline_run_);
    } catch (...) {
        failures_[slot] = std::current_exception();
    }
    done_[slot] = 1;
    return slot;
}

std::optional<std::size_t> OrderedWorkers::next_done(std::optional<std::chrono::milliseconds> timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto ready = [this] { return done_[oldest_] != 0; };
    if (!timeout) oldest_done_.wait(lock, ready);
    else if (!oldest_done_.wait_for(lock, *timeout, ready)) return std::nullopt;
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
        lock.unlock();
        std::exception_ptr failure;
        try {
            task_(slot, file, run);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        failures_[slot] = failure;
        done_[slot] = 1;
        if (slot == oldest_) oldest_done_.notify_one();
    }
}

}  // namespace pitwise
