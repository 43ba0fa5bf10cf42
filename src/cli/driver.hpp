// The command-line driver: banner, options, usage and the loop over files.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/callable_ref.hpp"
#include "cli/inputs.hpp"
#include "cli/options.hpp"
#include "pitwise/board.hpp"
#include "pitwise/output_sink.hpp"
#include "pitwise/pitwise.hpp"

namespace pitwise {

// What the driver needs of the system it runs on. The callbacks refer to
// what they call (the system's functions in the program), which must outlive
// the context.
struct DriverContext {
    OutputSink& out;
    bool utf8_output = false;  // the sink shows UTF-8: the text report writes stored text as UTF-8
    CallableRef<std::FILE*(const std::string&)> open_for_reading;
    CallableRef<void(const std::string&)> print_error_line;
    FolderWalk folders;        // for -r
    // A terminal or console: the text report shows the control characters
    // of stored texts as '?'.
    bool terminal = false;
    // Without --utf8, the text report writes a name (its header line, its
    // refusal) in ISO 8859-1 when every character of it fits, as the stored
    // texts are; names come as UTF-8, and one that does not fit stays so.
    bool latin1_names = false;
    // The processors the process may run on: the default jobs of the batch
    // forms over more than a few files. 1: one file at a time.
    unsigned processors = 1;
    // Writes text to standard error as it is when that is a terminal (the
    // progress line of a long run); empty when it is redirected.
    CallableRef<void(std::string_view)> terminal_error = nullptr;
};

// What the board has read so far: the entries in the order met, and the
// walk's notes (the hidden files and folders it passed over).
struct BoardReading {
    std::vector<BoardEntry> entries;
    WalkNotes notes;
};
// The names of the command line (options.files) as --board reads them (the
// files below a folder under -r, and the other entries the walk met), as
// the jobs plan says, checked against the board's rules and appended to
// `reading` in order; true when a name itself cannot be opened. The board
// and each round of the season read so.
bool read_board_files(const std::vector<Argument>& arguments, const Options& options, BoardReading& reading,
                      DriverContext& context);
// The board's layout from the command line: --file-names, --left-out,
// --title, the count passed over, and control characters shown as '?' on a
// terminal.
BoardLayout board_layout(const Options& options, std::size_t passed_over, const DriverContext& context);
// Flushes the output; `status`, or 1 when the output could not be written
// (said on standard error).
int finish_run(DriverContext& context, int status);

// Runs the tool over the arguments (without the program name) and returns
// the exit status.
int run_pitwise(const std::vector<Argument>& arguments, DriverContext& context);
// The same for arguments as typed, none of them expanded.
int run_pitwise(const std::vector<std::string>& arguments, DriverContext& context);

}  // namespace pitwise
