// The tool's one output stream and its internal-error exit.
#pragma once

#include <cstdio>

namespace pitwise {

// Formatted output (printf-style) to the report stream, standard output
// unless a test or fuzzer has redirected it.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void report_printf(const char* format, ...);

// The stream report_printf writes to. Everything the tool prints goes there.
std::FILE* report_stream();
void set_report_stream(std::FILE* stream);

// Thrown instead of ending the process in builds made for fuzzing, where the
// harness must survive an internal error and go on with the next input.
struct InternalErrorStop {
    int code;
};

// Prints the internal-error message with `code` and ends the run with exit
// status 1, after flushing everything printed so far.
[[noreturn]] void internal_error(int code);

}  // namespace pitwise
