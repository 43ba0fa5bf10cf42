// POSIX systems: the shell has already split and expanded the command line,
// and standard output never translates bytes.
#include "cli/platform.hpp"

namespace pitwise::platform {

std::vector<std::string> program_arguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

void prepare_standard_output() {}

}  // namespace pitwise::platform
