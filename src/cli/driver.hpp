// The command-line driver: banner, options, usage and the loop over files.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cli/inputs.hpp"
#include "cli/options.hpp"
#include "pitwise/output_sink.hpp"

namespace pitwise {

// What the driver needs of the system it runs on.
struct DriverContext {
    OutputSink& out;
    bool utf8_console = false;  // the sink shows UTF-8: stored text is converted
    std::function<std::FILE*(const std::string&)> open_for_reading;
    std::function<void(const std::string&)> print_error_line;
    FolderWalk folders;         // for -r
};

// Runs the tool over the arguments (without the program name) and returns
// the exit status.
int run_pitwise(const std::vector<Argument>& arguments, DriverContext& context);
// The same for arguments as typed, none of them expanded.
int run_pitwise(const std::vector<std::string>& arguments, DriverContext& context);

}  // namespace pitwise
