// The command line's options. An argument that begins with "-" is an
// option, wherever it stands, up to a "--", after which every argument names
// a file; the others name files (or, with -r, folders). A name that the
// tool's own pattern expansion produced (the Windows build) is always a
// name, never an option.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/callable_ref.hpp"
#include "pitwise/board.hpp"
#include "pitwise/season.hpp"

namespace pitwise {

// One argument of the command line.
struct Argument {
    std::string text;
    bool expanded = false;  // a name the tool's own pattern expansion produced
};

// The form of the output: the last of --json, --csv, --markdown, --html and
// --bbcode named; text without any of them. Markdown, HTML and BBCode are
// forms of the board, of the results and of the season.
enum class OutputMode { text, json, csv, markdown, html, bbcode };

// The most files -j may have read at a time.
inline constexpr std::int32_t kMaxJobs = 1024;

struct Options {
    bool usage = false;                  // -h, -?, or no argument at all
    bool help = false;                   // --help
    bool version = false;                // --version
    std::int32_t forced_version = 0;     // -z<version>; 0: detect
    OutputMode mode = OutputMode::text;
    bool utf8 = false;                   // --utf8
    bool board = false;                  // --board
    bool results = false;                // --results: the field of each saved game
    std::string title;                   // --title: a heading above the board or the results
    bool recursive = false;              // -r, --recursive: a folder stands for the .gp3 files below it
    bool strict = false;                 // --strict: a file with a warning counts as not reported
    BoardRules rules;                    // --track, --release, --allow-aids, --no-aids, --require, --entrant-by
    std::int32_t jobs = 0;               // -jN, -j N, --jobs N, --jobs=N (1 to kMaxJobs); 0: not given
    bool quiet = false;                  // --quiet: no progress line on standard error
    bool season = false;                 // --season: each name is a folder, a round of a season
    // --points, --fastest-split, --drop, --round-track, --no-round-track (its board rules are `rules`)
    SeasonRules season_rules;
    bool with_rounds = false;            // --with-rounds: each round's board after the standings
    std::string entrants_file;           // --entrants FILE: read by the driver into rules.entrants
    BoardLayout layout;                  // --file-names, --left-out (and the title, set by the driver)
    // Arguments that begin with a single "-" and are no option of the tool,
    // by index: ignored by the text report, refused by the other modes.
    std::vector<std::size_t> ignored_options;
    std::vector<std::size_t> files;      // the arguments that name files (or folders), by index, in order
    // The first fault of the command line ("pitwise: unknown option '--jsn'");
    // when it is set nothing else counts: the tool says it and reads no file.
    std::string error;
};

// Reads a number the way atol does (leading white space, an optional sign,
// decimal digits up to the first other character; none gives 0), clamped to
// the signed 32-bit range.
std::int32_t read_version_number(const char* text);

// Scans the arguments. Unknown options that begin with a single "-" are
// ignored, as they always were; an unknown one that begins with "--" is an
// error, and so is a value an option cannot take, a board rule without
// --board or --season, or a season option without --season.
Options scan_options(const std::vector<Argument>& arguments);
// The same for arguments as typed, none of them expanded.
Options scan_options(const std::vector<std::string>& arguments);

// The options of the organiser's week that take a value (--entrants,
// --entrant-by, --require, --file-names, --left-out): true when
// `name` is one of them.
bool is_week_option(std::string_view name);
// Sets the option `name` to `value`; the error message, or empty.
std::string set_week_option(Options& options, std::string_view name, const std::string& value);

// The arguments with each "--rules FILE" before a "--" replaced by the
// options the file holds: one a line ("--track Monza" or "--track=Monza"),
// blank lines and "#" lines skipped. `read_file` gives a file's text or
// none. The error message, or empty.
struct RulesExpansion {
    std::vector<Argument> arguments;
    std::string error;
};
RulesExpansion expand_rules_files(const std::vector<Argument>& arguments,
                                  CallableRef<std::optional<std::string>(const std::string&)> read_file);

}  // namespace pitwise
