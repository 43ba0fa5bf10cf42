// The command line's options. Every argument that begins with "-" is an
// option, wherever it stands; the others name files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pitwise {

enum class OutputMode { text, json, csv };

struct Options {
    bool usage = false;                // -h, -?, or no argument at all
    bool help = false;                 // --help
    bool version = false;              // --version
    std::int32_t forced_version = 0;   // -z<version>; 0: detect
    OutputMode mode = OutputMode::text;  // --json / --csv: the last one named
    bool utf8 = false;                 // --utf8
};

// Reads a number the way atol does (leading white space, an optional sign,
// decimal digits up to the first other character; none gives 0), clamped to
// the signed 32-bit range.
std::int32_t read_version_number(const char* text);

// Scans every argument that begins with "-"; unknown options are ignored.
Options scan_options(const std::vector<std::string>& arguments);

}  // namespace pitwise
