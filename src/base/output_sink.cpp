/*
 * Sends bytes to a C stream and turns printf-style formats into text for a sink. A short write or
 * a failed flush reaches fail() with an error number, and print() hands its whole text to the sink
 * in one write.
 */
#include "pitwise/output_sink.hpp"

#include "base/print.hpp"

#include <cerrno>
#include <cstdarg>

namespace pitwise {

void StreamSink::put(std::string_view bytes) {
    // Cleared first so that an older error is not reported as this one; EIO stands in when the C
    // library sets none.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) fail(errno != 0 ? errno : EIO);
}

void StreamSink::push() {
    errno = 0;
    if (std::fflush(stream_) != 0) fail(errno != 0 ? errno : EIO);
}

void print(OutputSink& sink, const char* format, ...) {
    char buffer[256];
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    // The first vsnprintf uses up `args`; formatting a longer text again needs this copy.
    va_copy(again, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return;
    }
    if (static_cast<std::size_t>(length) < sizeof buffer) {
        va_end(again);
        sink.write(std::string_view(buffer, static_cast<std::size_t>(length)));
        return;
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    sink.write(text);
}

}  // namespace pitwise
