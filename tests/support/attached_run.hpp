// Running a program with its standard output and error on a fresh
// pseudo-terminal (or a pipe), as a person's terminal would take them: for
// the tests of what the tool does on a terminal and of the commands the
// documents show. POSIX only.
#pragma once

#if !defined(_WIN32)

#include <string>
#include <string_view>
#include <vector>

namespace pitwise::testing {

enum class Attached { terminal, pipe };

struct AttachedRun {
    std::string output;  // standard output and error, as they arrived
    int status = -1;     // exit status, or -1 when the process did not exit normally
    std::string fault;   // what went wrong in running it; empty when nothing did
};

// This process's environment without the entries `drop` names (a name
// ending in "=" matches that variable; one ending in "_" every variable
// that begins with it: "LC_").
std::vector<std::string> environment_without(const std::vector<std::string_view>& drop);

// Runs argv[0] (a path) with `argv` and `environment` in `directory`, in a
// process group of its own, with standard input from /dev/null and standard
// output and error on a new pseudo-terminal that passes bytes unchanged
// ("\n" stays "\n"), or on a pipe. Reads until the last writer is gone; after
// `timeout_seconds` without an end the group is killed and the run says so.
AttachedRun run_attached(const std::vector<std::string>& argv, const std::string& directory,
                         const std::vector<std::string>& environment, Attached where, int timeout_seconds);

}  // namespace pitwise::testing

#endif
