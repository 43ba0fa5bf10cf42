// What a RunContext holds: the buffers of a run, kept from file to file. A
// buffer grows only when a file needs more than it holds, and never past the
// context's memory limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pitwise/run_context.hpp"

namespace pitwise {

// A byte buffer that keeps its storage; its bytes are not cleared.
class GrowableBuffer {
public:
    std::uint8_t* data() { return data_.get(); }
    const std::uint8_t* data() const { return data_.get(); }
    std::size_t capacity() const { return capacity_; }
    // Makes room for `size` bytes (keeping none of the old ones); false when
    // that would pass `limit` or memory cannot be had.
    bool reserve(std::size_t size, std::size_t limit);

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t capacity_ = 0;
};

class RunContext::State {
public:
    explicit State(const Options& options) : memory_limit_(options.memory_limit) {}

    GrowableBuffer& file_buffer() { return file_; }    // a file's bytes, when read from a stream
    GrowableBuffer& image_buffer() { return image_; }  // the unpacked image
    // What one buffer may grow to, given what the other holds.
    std::size_t limit_for(const GrowableBuffer& buffer) const {
        const std::size_t other = &buffer == &file_ ? image_.capacity() : file_.capacity();
        return memory_limit_ > other ? memory_limit_ - other : 0;
    }

private:
    std::size_t memory_limit_;
    GrowableBuffer file_;
    GrowableBuffer image_;
};

// The state of a context, for the container layer.
RunContext::State& run_state(RunContext& context) noexcept;
inline RunContext::State& run_state(RunContext& context) noexcept { return *context.state_; }

}  // namespace pitwise
