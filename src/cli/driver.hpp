// The command-line driver: banner, options, usage and the loop over files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pitwise {

inline constexpr double kToolVersion = 1.01;

// Reads a number the way atol does (leading white space, an optional sign,
// decimal digits up to the first other character; none gives 0), clamped to
// the signed 32-bit range.
std::int32_t read_version_number(const char* text);

struct Options {
    bool usage = false;
    std::int32_t forced_version = 0;
};

// Scans every argument that begins with "-"; the others are files.
Options scan_options(const std::vector<std::string>& arguments);

// Runs the tool over the arguments (without the program name) and returns
// the exit status.
int run_pitwise(const std::vector<std::string>& arguments);

}  // namespace pitwise
