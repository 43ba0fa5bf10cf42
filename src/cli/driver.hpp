// The command-line driver: banner, options, usage and the loop over files.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/output_sink.hpp"
#include "cli/options.hpp"

namespace pitwise {

// What the driver needs of the system it runs on.
struct DriverContext {
    OutputSink& out;
    bool utf8_console = false;  // the sink shows UTF-8: stored text is converted
    std::function<std::FILE*(const std::string&)> open_for_reading;
    std::function<void(const std::string&)> print_error_line;
};

// Runs the tool over the arguments (without the program name) and returns
// the exit status.
int run_pitwise(const std::vector<std::string>& arguments, DriverContext& context);

}  // namespace pitwise
