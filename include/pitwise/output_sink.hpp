// Where the tool's text goes: a sink passed by reference to every writer.
//
// A sink takes bytes and remembers its first failure (with the system's error
// number); once it has failed it drops everything written to it, so a writer
// never needs to check each call and the caller asks once, at a point where it
// can stop.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace pitwise {

class OutputSink {
public:
    virtual ~OutputSink() = default;

    // Writes the bytes as they are; does nothing once the sink has failed.
    void write(std::string_view bytes) {
        if (!failed_ && !bytes.empty()) put(bytes);
    }
    // Pushes buffered bytes to their destination; a failure is recorded.
    void flush() {
        if (!failed_) push();
    }

    bool failed() const { return failed_; }
    int error_number() const { return error_number_; }

protected:
    virtual void put(std::string_view bytes) = 0;
    virtual void push() {}
    void fail(int error_number) {
        failed_ = true;
        error_number_ = error_number;
    }

private:
    bool failed_ = false;
    int error_number_ = 0;
};

// Collects everything in a string.
class StringSink final : public OutputSink {
public:
    const std::string& text() const { return text_; }
    std::string take() { return std::move(text_); }
    void clear() { text_.clear(); }

private:
    void put(std::string_view bytes) override { text_.append(bytes); }
    std::string text_;
};

// Writes to a C stream (standard output, or a memory stream), which is not
// closed here. A short write or a failed flush marks the sink failed.
class StreamSink final : public OutputSink {
public:
    explicit StreamSink(std::FILE* stream) : stream_(stream) {}

private:
    void put(std::string_view bytes) override;
    void push() override;
    std::FILE* stream_;
};

}  // namespace pitwise
