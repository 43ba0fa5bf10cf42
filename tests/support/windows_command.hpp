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
// when empty), standard input from NUL, and captures its output. Narrow text
// is in the ANSI code page, as the Windows API's "A" functions read it.
ToolRun run_command_line(const std::string& command_line, const std::string& directory = "");

// UTF-16 command lines, which can name files in any script and hold what no
// narrow code page can, such as an unpaired surrogate.

// `program` in quotes, then the arguments as they stand (quote those that need it).
inline std::wstring wide_command_line(const std::wstring& program, const std::vector<std::wstring>& arguments) {
    std::wstring line = L"\"" + program + L"\"";
    for (const std::wstring& argument : arguments) line += L" " + argument;
    return line;
}

// As run_command_line, for a UTF-16 command line and folder.
ToolRun run_wide_command_line(const std::wstring& command_line, const std::wstring& directory = L"");
#endif

}  // namespace pitwise::testing
