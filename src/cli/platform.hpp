// The little that differs between the systems the tool runs on. Each system
// has one source file that implements this (platform_posix.cpp,
// platform_windows.cpp); the executable links the one for its target.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/inputs.hpp"
#include "cli/options.hpp"
#include "pitwise/output_sink.hpp"

namespace pitwise::platform {

// The arguments the tool works on, without the program name, from main's
// argc and argv. On POSIX systems these are argv as the shell passed it (the
// shell has expanded any patterns already: none is marked expanded). On
// Windows they come from the raw command line as UTF-16, split by the C
// runtime's rules, with "*" and "?" expanded (cli/command_line.hpp), each
// converted to UTF-8; the names an expansion gave are marked expanded, so
// that a file named "-h.gp3" is read, never taken for an option.
std::vector<Argument> program_arguments(int argc, char** argv);

// Prepares the process before anything is written: standard output passes
// every byte unchanged (a bare "\n", 0xFC as it is), and a closed pipe shows
// as a failed write, not as a signal that ends the process.
void prepare_process();

// Opens a file named as program_arguments gives it, for reading bytes; null
// with errno set when it cannot be opened, to kNotARegularFile when it is a
// pipe, a device or anything else that is no file on a disk (it is opened
// without blocking to find out, and never read).
std::FILE* open_for_reading(const std::string& name);

// Lists a folder for -r (cli/inputs.hpp), named as program_arguments gives
// it; entry names come in the same form.
FolderListing list_folder(const std::string& name);

// What goes between a folder and the name of an entry in it.
#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Where the report goes, and what it is: the text report takes its
// encoding and its treatment of control characters from it.
struct StandardOutput {
    std::unique_ptr<OutputSink> sink;
    // The sink shows UTF-8 as characters: stored ISO 8859-1 text is written
    // as UTF-8. Set for a Windows console (the sink takes UTF-8 and shows it
    // through the wide-character interface) and for a POSIX terminal whose
    // character type (LC_CTYPE, from the environment) is UTF-8.
    bool utf8 = false;
    // A person reads it on a terminal or a console: the control characters
    // of stored texts are shown as '?' instead of reaching the terminal.
    bool terminal = false;
    // The output is a file or a pipe that keeps stored texts in ISO 8859-1
    // and takes names as UTF-8 (Windows): a name that fits ISO 8859-1 is
    // written in it, so that the text report is in one encoding.
    bool latin1_names = false;
};

// Standard output as the report sees it. Except on a Windows console, the
// sink passes bytes unchanged to standard output; a file or a pipe gets the
// same bytes whatever the locale.
StandardOutput standard_output();

// Writes a line to standard error (the channel left when standard output has
// failed).
void print_error_line(const std::string& text);

// The processors this process may run on (cli/processor_count.hpp): the
// affinity mask (Linux: sched_getaffinity; Windows: GetProcessAffinityMask),
// capped by a control group's CPU quota (Linux), at least 1.
unsigned processors_available();

// Writes text to standard error as it is, at once, when standard error is a
// terminal or a console (for the progress line); empty when it goes to a
// file or a pipe (null).
using TerminalWrite = void (*)(std::string_view text);
TerminalWrite terminal_error_output();

// Called once at the very end of a run. On Windows, when the console belongs
// to this process alone (started from Explorer) and standard input is a
// console, prints "Press Enter to close this window." and waits for Enter,
// so that the report can be read. Elsewhere it does nothing.
void end_of_run(OutputSink& out);

}  // namespace pitwise::platform
