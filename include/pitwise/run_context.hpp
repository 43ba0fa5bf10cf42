// The buffers of a run, kept from file to file: a batch allocates and
// page-faults once, not once per file. A buffer grows only when a file needs
// more than it holds, and never past the context's memory limit, so that a
// context with a small limit stands in for exhausted memory in tests.
//
// A context holds buffers only: reading with it starts no thread and never
// waits, so it works the same in a forked child. A context is used by one
// thread at a time; a program that reads on several threads gives each its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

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

class RunContext {
public:
    static constexpr std::size_t kNoLimit = SIZE_MAX;
    // `memory_limit`: the most bytes the two buffers may hold together.
    explicit RunContext(std::size_t memory_limit = kNoLimit) : memory_limit_(memory_limit) {}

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

}  // namespace pitwise
