// What a run of the reader keeps from file to file: a batch allocates and
// page-faults once, not once per file. What it holds is the reader's own;
// a program makes one, with its options, and hands it to every read.
//
//   pitwise::RunContext context;                                // no limit
//   pitwise::RunContext small(pitwise::RunContext::Options{.memory_limit = 1 << 20});
//
// A context holds buffers only: reading with it starts no thread and never
// waits, so it works the same in a forked child. A context is used by one
// thread at a time (a program that reads on several threads gives each its
// own); it is neither copied nor moved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pitwise {

class RunContext {
public:
    static constexpr std::size_t kNoLimit = SIZE_MAX;

    struct Options {
        // The most bytes the context may hold for the files read with it
        // together: a file's bytes read from a stream and its unpacked
        // image. A file that needs more is refused as too large, so a small
        // limit stands in for exhausted memory.
        std::size_t memory_limit = kNoLimit;
    };

    RunContext();
    explicit RunContext(const Options& options);
    ~RunContext();
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    // What the context holds; only the reader's container layer knows it.
    class State;

private:
    friend State& run_state(RunContext& context) noexcept;

    std::unique_ptr<State> state_;
};

}  // namespace pitwise
