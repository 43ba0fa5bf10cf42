// Windows command lines for the tests. A Windows program receives one command
// line, not an argument vector, and splits it itself; these helpers write
// such lines and, on Windows, run one exactly as written.
#pragma once

#include <string>
#include <vector>

#include "support/run_tool.hpp"

namespace pitwise::testing {

// The command line that the C runtime's rules split back into `program`
// followed by exactly `arguments`. An argument is quoted when it is empty or
// holds a blank, a tab, a double quote, "*" or "?", so that patterns arrive
// as written and are not expanded.
std::string windows_command_line(const std::string& program, const std::vector<std::string>& arguments);

#if defined(_WIN32)
// Starts the process of `command_line` as it stands (the program is its first
// word, searched for as CreateProcess does), in `directory` (the current one
// when empty), standard input from NUL, and captures its output.
ToolRun run_command_line(const std::string& command_line, const std::string& directory = "");
#endif

}  // namespace pitwise::testing
