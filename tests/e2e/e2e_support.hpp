// Shared pieces of the end-to-end tests: the tool's fixed texts, its lines
// on standard error, and a run of the built binary over files written into a
// scratch directory.
#pragma once

#include <gtest/gtest.h>

#include <map>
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

// The rows of a CSV the tool wrote (a byte-order mark, CRLF after each
// row, quotes doubled inside quoted cells), the header first.
inline std::vector<std::vector<std::string>> csv_table_rows(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row(1);
    bool quoted = false;
    for (std::size_t i = 3; i < csv.size(); ++i) {  // after the byte-order mark
        const char c = csv[i];
        if (quoted && c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') row.back() += csv[++i];
        else if (c == '"') quoted = !quoted;
        else if (!quoted && c == ',') row.emplace_back();
        else if (!quoted && c == '\r') {
            rows.push_back(row);
            row.assign(1, "");
            ++i;
        } else row.back() += c;
    }
    return rows;
}

// The same as records, each a map from the header's names to its cells; for
// tests that look cells up by column.
inline std::vector<std::map<std::string, std::string>> csv_records_by_name(const std::string& csv) {
    const std::vector<std::vector<std::string>> rows = csv_table_rows(csv);
    std::vector<std::map<std::string, std::string>> records;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        std::map<std::string, std::string> record;
        for (std::size_t i = 0; i < rows[0].size() && i < rows[r].size(); ++i) record[rows[0][i]] = rows[r][i];
        records.push_back(std::move(record));
    }
    return records;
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
