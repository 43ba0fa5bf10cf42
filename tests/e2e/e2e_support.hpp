// Shared pieces of the end-to-end tests: the tool's fixed texts, its lines
// on standard error, and a run of the built binary over files written into a
// scratch directory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/gp3_builder.hpp"
#include "support/run_tool.hpp"

namespace pitwise::testing {

inline const std::string kBanner = "Pitwise 1.01 - reader of GP3 hotlaps and saved games\n";
inline const std::string kUsage = "Usage: Pitwise [-z<version>] <file> [<file> ...]\n";
inline const std::string kInternalError1 =
    "\n*** Internal error! Error code 1\n"
    "Please report this error to the author by sending the error code above and\n"
    "the hotlap/saved game that caused it to the Pitwise developers, as the README's section \"Reporting a problem\" says\n";

// The header line the tool prints before each file.
inline std::string file_header(const std::string& name) { return "\n*** " + name + ":\n"; }

// Lines as the tool writes them to standard error: with the C runtime's
// CRLF on Windows, where standard error stays a text stream.
inline std::string error_lines(std::string lines) {
#if defined(_WIN32)
    for (std::size_t at = lines.find('\n'); at != std::string::npos; at = lines.find('\n', at + 2)) {
        lines.insert(at, 1, '\r');
    }
#endif
    return lines;
}

struct NamedFile {
    std::string name;
    Bytes bytes;
};

// Writes the files into a fresh directory and runs the tool there with
// `arguments` (file names relative to that directory).
inline ToolRun run_on_files(const std::vector<NamedFile>& files, const std::vector<std::string>& arguments) {
    ScratchDir dir;
    for (const NamedFile& f : files) write_file(dir.file(f.name), f.bytes);
    return run_tool(PITWISE_BINARY, arguments, dir.path());
}

// One file, named "f.gp3", with the given extra arguments before it.
inline ToolRun run_on_file(const Bytes& file, const std::vector<std::string>& options = {}) {
    std::vector<std::string> arguments = options;
    arguments.push_back("f.gp3");
    return run_on_files({{"f.gp3", file}}, arguments);
}

// A fault of the command line reads no file: one line (`error`, with its
// line end) and the usage line on standard error, nothing on standard
// output, status 2.
inline void expect_command_line_fault(const std::vector<std::string>& arguments, const std::string& error) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const ToolRun run = run_on_files({{"a.gp3", {}}}, arguments);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, error_lines(error + kUsage));
    EXPECT_EQ(run.status, 2);
}

}  // namespace pitwise::testing
