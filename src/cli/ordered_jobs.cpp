#include "cli/ordered_jobs.hpp"

#include <system_error>

namespace pitwise {

namespace {
// Files the calling thread gathers before it queues them, at most: while the
// queue holds four times as many, no worker runs short of a file meanwhile.
constexpr std::size_t kMostPending = 32;
// Results taken in one go, at most: their bytes and slots go back to the
// window at least this often, so that the workers held back by the window's
// bytes start again while a long run of results is taken.
constexpr std::size_t kTakenAtOnce = 8;
}  // namespace

OrderedWorkers::OrderedWorkers(unsigned jobs, std::size_t window_bytes, Task task, Take take)
    : task_(std::move(task)),
      take_(std::move(take)),
      jobs_(jobs),
      window_bytes_(window_bytes),
      files_(kWindowPerJob * jobs),
      done_(files_.size()),
      bytes_(files_.size()),
      failures_(files_.size()) {
    room_ = window();
}

OrderedWorkers::~OrderedWorkers() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
        queued_ = 0;
    }
    work_ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void OrderedWorkers::send(Wakes& wakes) {
    if (wakes.worker) work_ready_.notify_one();
    if (wakes.caller) caller_.notify_one();
    wakes = {};
}

// Workers start as files are queued, one more for each file queued that no
// worker waits for: a short run starts no more threads than it has files.
void OrderedWorkers::start_worker() {
    try {
        threads_.emplace_back(&OrderedWorkers::work, this);
    } catch (const std::system_error&) {
        // No more threads to be had: those running go on; with none at
        // all, the files are read on the calling thread (flush).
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

// True when the calling thread waits and may go now: it is to be woken.
bool OrderedWorkers::wake_caller() {
    if (caller_waits_ == CallerWaits::no || !caller_may_go()) return false;
    caller_waits_ = CallerWaits::no;
    return true;
}

bool OrderedWorkers::wait_for_room(Timeout timeout) {
    if (room_ > 0 || stopped_) return true;
    flush();
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopped_ || in_flight_ < window()) {
        room_ = window() - in_flight_;
        return true;
    }
    caller_waits_ = CallerWaits::room;
    const auto go = [this] { return caller_waits_ == CallerWaits::no; };
    if (!timeout) caller_.wait(lock, go);
    else if (!caller_.wait_for(lock, *timeout, go)) return false;
    room_ = window() - in_flight_;
    return true;
}

bool OrderedWorkers::wait_for_end(Timeout timeout) {
    flush();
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

std::size_t OrderedWorkers::taken() { return taken_; }

void OrderedWorkers::throw_failure() {
    std::exception_ptr failure;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        failure = std::exchange(failure_, nullptr);
    }
    if (failure) std::rethrow_exception(failure);
}

// The file waits with the calling thread until `flush_at_` have gathered:
// one at a time while the queue is short (at the start, and whenever the
// workers have caught up), in one go of up to kMostPending while it is long.
bool OrderedWorkers::push(FileToRead file) {
    if (room_ == 0) wait_for_room(std::nullopt);  // as the caller would have
    if (stopped_) return false;
    --room_;
    // The slot is free: the files not yet taken are fewer than the window.
    files_[pushed_++ % window()] = std::move(file);
    if (++pending_ >= flush_at_) flush();
    return !stopped_;
}

// Queues the files gathered, starts the workers the queue now calls for, and
// wakes one that waits (it wakes the next while files are left: work), so
// that this thread does not wake a worker for every file.
void OrderedWorkers::flush() {
    if (pending_ == 0) return;
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopped_) {
        pending_ = 0;
        return;
    }
    const bool was_empty = queued_ == 0;
    queued_ += pending_;
    in_flight_ += pending_;
    pending_ = 0;
    room_ = window() - in_flight_;
    flush_at_ = std::clamp<std::size_t>(queued_ / 4, 1, kMostPending);
    std::size_t to_start = 0;
    if (queued_ > waiting_) to_start = std::min<std::size_t>(jobs_ - threads_.size(), queued_ - waiting_);
    const bool wake = waiting_ > 0 && was_empty && may_start();
    lock.unlock();
    for (; to_start > 0 && threads_.size() < jobs_; --to_start) start_worker();
    if (!threads_.empty()) {
        if (wake) work_ready_.notify_one();
        return;
    }
    // Not one thread could be started: the files are read here, in turn.
    if (!inline_run_) inline_run_.emplace();
    Wakes wakes;
    lock.lock();
    while (queued_ > 0 && !stopped_) {
        const std::size_t slot = start_next();
        lock.unlock();
        read_into(slot, files_[slot], *inline_run_, lock, wakes);
    }
    queued_ = 0;
    lock.unlock();
    send(wakes);
}

std::size_t OrderedWorkers::start_next() {
    const std::size_t slot = next_start_;
    next_start_ = (next_start_ + 1) % window();
    --queued_;
    return slot;
}

// Reads a file into its slot, then marks it read (the lock is not held
// before and is held after), and takes the results now in a row unless
// another thread is taking them.
void OrderedWorkers::read_into(std::size_t slot, const FileToRead& file, RunContext& run,
                               std::unique_lock<std::mutex>& lock, Wakes& wakes) {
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
    if (!taking_ && ready_ > 0) take_in_order(lock, wakes);
}

// Takes the oldest results while they are read in a row: those read in a
// row when the lock is held (kTakenAtOnce at most) are taken in one go
// without it, the bytes of each given back as it is taken, then their slots
// in one go. The lock is held before and after.
void OrderedWorkers::take_in_order(std::unique_lock<std::mutex>& lock, Wakes& wakes) {
    taking_ = true;
    while (ready_ > 0 && !stopped_ && !ending_) {
        const std::size_t first = oldest_;
        const std::size_t count = std::min(ready_, kTakenAtOnce);
        lock.unlock();
        send(wakes);
        // The slots from `first` on were read and marked under the lock
        // before `ready_` counted them; no other thread touches them until
        // they are given back.
        std::size_t taken = 0;
        bool going = true;
        std::exception_ptr failure;
        while (going && taken < count && !ending_) {
            const std::size_t slot = (first + taken) % window();
            ++taken;
            if (failures_[slot]) {
                failure = std::exchange(failures_[slot], nullptr);
                held_bytes_ -= bytes_[slot];
                going = false;
                break;
            }
            try {
                going = take_(slot);
            } catch (...) {
                failure = std::current_exception();
                going = false;
            }
            held_bytes_ -= bytes_[slot];  // at once: a worker that looks for a file sees the room
        }
        lock.lock();
        for (std::size_t i = 0; i < taken; ++i) done_[(first + i) % window()] = 0;
        oldest_ = (first + taken) % window();
        in_flight_ -= taken;
        ready_ -= taken;
        taken_ += taken;
        if (failure) failure_ = failure;
        if (!going) stopped_ = true;
        // A worker held back by the window's bytes may start a file now.
        wakes.worker = wakes.worker || (waiting_ > 0 && may_start());
        wakes.caller = wake_caller() || wakes.caller;
    }
    taking_ = false;
    wakes.caller = wake_caller() || wakes.caller;
}

void OrderedWorkers::work() {
    RunContext run;
    Wakes wakes;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        const auto may_go = [this] { return ending_ || may_start(); };
        if (!may_go() && (wakes.worker || wakes.caller)) {
            lock.unlock();
            send(wakes);
            lock.lock();
        }
        ++waiting_;
        work_ready_.wait(lock, may_go);
        --waiting_;
        if (ending_) return;
        const std::size_t slot = start_next();
        wakes.worker = wakes.worker || (waiting_ > 0 && may_start());
        lock.unlock();
        send(wakes);
        read_into(slot, files_[slot], run, lock, wakes);
    }
}

}  // namespace pitwise
