#include "cli/output.hpp"

#include <cstdarg>
#include <cstdlib>

namespace pitwise {
namespace {

std::FILE* g_stream = nullptr;

constexpr const char* kContactAddress = "pitwise-bugs@example.org";

}  // namespace

std::FILE* report_stream() { return g_stream != nullptr ? g_stream : stdout; }

void set_report_stream(std::FILE* stream) { g_stream = stream; }

void report_printf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::vfprintf(report_stream(), format, args);
    va_end(args);
}

void internal_error(int code) {
    report_printf(
        "\n*** Internal error! Error code %d\n"
        "Please report this error to the author by sending the error code above and\n"
        "the hotlap/saved game that caused it to %s\n",
        code, kContactAddress);
    std::fflush(report_stream());
#if defined(PITWISE_INTERNAL_ERROR_RETURNS)
    throw InternalErrorStop{code};
#else
    std::exit(1);
#endif
}

}  // namespace pitwise
