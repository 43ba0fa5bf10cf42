// POSIX systems: the shell has already split and expanded the command line,
// and standard output never translates bytes.
#include <signal.h>

#include <cstdio>

#include "cli/platform.hpp"

namespace pitwise::platform {

std::vector<std::string> program_arguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

void prepare_process() {
    // A reader that closes the pipe early (pitwise *.gp3 | head) makes the
    // next write fail with EPIPE, which the driver reports, instead of
    // ending the process.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

std::FILE* open_for_reading(const std::string& name) { return std::fopen(name.c_str(), "rb"); }

std::unique_ptr<OutputSink> standard_output(bool* utf8_console) {
    *utf8_console = false;
    return std::make_unique<StreamSink>(stdout);
}

void print_error_line(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void end_of_run(OutputSink&) {}

}  // namespace pitwise::platform
