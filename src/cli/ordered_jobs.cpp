#include "cli/ordered_jobs.hpp"

#include <system_error>

namespace pitwise {

OrderedWorkers::OrderedWorkers(unsigned jobs, std::size_t window_bytes, Task task, Take take)
    : task_(std::move(task)),
      take_(std::move(take)),
      jobs_(jobs),
      window_bytes_(window_bytes),
      done_(kWindowPerJob * jobs),
      bytes_(done_.size()),
      failures_(done_.size()) {}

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
        threads_.emplace_back(&OrderedWorkers::work, this);
    } catch (const std::system_error&) {
        // No more threads to be had: those running go on; with none at
        // all, the files are read on the calling thread (push).
        jobs_ = static_cast<unsigned>(threads_.size());
    }
}

// Room: a quarter of the window free. The end: nothing left to take, and
// no thread taking a result.
bool OrderedWorkers::caller_may_go() const {
    switch (caller_waits_) {
        case CallerWaits::no: break;
        case CallerWaits::room: return stopped_ || window() - in_flight_ >= std::max<std::size_t>(window() / 4, 1);
        case CallerWaits::end: return (stopped_ || in_flight_ == 0) && !taking_;
    }
    return false;
}

void OrderedWorkers::wake_caller() {
    if (caller_waits_ == CallerWaits::no || !caller_may_go()) return;
    caller_waits_ = CallerWaits::no;
    caller_.notify_one();
}

bool OrderedWorkers::wait_for_room(Timeout timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopped_ || in_flight_ < window()) return true;
    caller_waits_ = CallerWaits::room;
    const auto go = [this] { return caller_waits_ == CallerWaits::no; };
    if (!timeout) caller_.wait(lock, go);
    else if (!caller_.wait_for(lock, *timeout, go)) return false;
    return true;
}

bool OrderedWorkers::wait_for_end(Timeout timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    caller_waits_ = CallerWaits::end;
    if (caller_may_go()) {
        caller_waits_ = CallerWaits::no;
        return true;
    }
    const auto go = [this] { return caller_waits_ == CallerWaits::no; };
    if (!timeout) caller_.wait(lock, go);
    else if (!caller_.wait_for(lock, *timeout, go)) return false;
    return true;
}

std::size_t OrderedWorkers::taken() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return taken_;
}

void OrderedWorkers::throw_failure() {
    std::exception_ptr failure;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        failure = std::exchange(failure_, nullptr);
    }
    if (failure) std::rethrow_exception(failure);
}

bool OrderedWorkers::push(FileToRead file) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopped_) return false;
    const std::size_t slot = (oldest_ + in_flight_) % window();
    ++in_flight_;
    if (jobs_ > 0) {
        queue_.emplace_back(slot, std::move(file));
        const bool start = threads_.size() < jobs_ && waiting_ < queue_.size();
        // Onto an empty queue: one waiting worker is woken, and it wakes
        // the next while files are left (work), so that this thread
        // does not wake a worker for every file.
        const bool wake = waiting_ > 0 && queue_.size() == 1 && may_start();
        lock.unlock();
        if (start) start_worker();
        if (!threads_.empty()) {
            if (wake) work_ready_.notify_one();
            return true;
        }
        // Not one thread could be started: the file is read here.
        lock.lock();
        file = std::move(queue_.back().second);
        queue_.pop_back();
    }
    lock.unlock();
    if (!inline_run_) inline_run_.emplace();
    read_into(slot, file, *inline_run_, lock);
    return !stopped_;
}

// Reads a file into its slot, then marks it read (the lock is not held
// before and is held after), and takes the results now in a row unless
// another thread is taking them.
void OrderedWorkers::read_into(std::size_t slot, const FileToRead& file, RunContext& run,
                               std::unique_lock<std::mutex>& lock) {
    std::exception_ptr failure;
    std::size_t bytes = 0;
    try {
        bytes = task_(slot, file, run);
    } catch (...) {
        failure = std::current_exception();
    }
    lock.lock();
    failures_[slot] = failure;
    bytes_[slot] = bytes;
    held_bytes_ += bytes;
    done_[slot] = 1;
    while (ready_ < in_flight_ && done_[(oldest_ + ready_) % window()] != 0) ++ready_;
    if (!taking_ && ready_ > 0) take_in_order(lock);
}

// Takes the oldest results while they are read in a row; the lock is let go
// while each is taken.
void OrderedWorkers::take_in_order(std::unique_lock<std::mutex>& lock) {
    taking_ = true;
    while (ready_ > 0 && !stopped_ && !ending_) {
        const std::size_t slot = oldest_;
        bool going = false;
        if (failures_[slot]) {
            failure_ = std::exchange(failures_[slot], nullptr);
        } else {
            lock.unlock();
            try {
                going = take_(slot);
            } catch (...) {
                failure_ = std::current_exception();
            }
            lock.lock();
        }
        done_[slot] = 0;
        held_bytes_ -= bytes_[slot];
        oldest_ = (oldest_ + 1) % window();
        --in_flight_;
        --ready_;
        ++taken_;
        if (!going) stopped_ = true;
        // A worker held back by the window's bytes may start a file now.
        if (waiting_ > 0 && may_start()) work_ready_.notify_one();
        wake_caller();
    }
    taking_ = false;
    wake_caller();
}

void OrderedWorkers::work() {
    RunContext run;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ++waiting_;
        work_ready_.wait(lock, [this] { return ending_ || may_start(); });
        --waiting_;
        if (ending_) return;
        auto [slot, file] = std::move(queue_.front());
        queue_.pop_front();
        const bool wake_next = waiting_ > 0 && may_start();
        lock.unlock();
        if (wake_next) work_ready_.notify_one();
        read_into(slot, file, run, lock);
    }
}

}  // namespace pitwise
