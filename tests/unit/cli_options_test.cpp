/*
 * Checks how command-line arguments become an Options value and how a folder name becomes the list
 * of files to read. Most tests are tables: each row goes through read_version_number or
 * scan_options, and the loop below the table compares the result field by field. Arguments reach
 * the scan as plain strings or as Argument values, whose flag tells a typed argument from a name
 * that pattern expansion gave. The folder tests put a map of made-up listings in place of the disk
 * and hand its walk to visit_files or, inside a DriverContext, to run_pitwise.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/driver.hpp"
#include "cli/inputs.hpp"
#include "cli/options.hpp"
#include "report/csv_columns.hpp"

namespace pitwise {
namespace {

// The text after "-z", read the way atol reads a number, clamped to 32 bits.
TEST(CliOptions, VersionNumberIsReadLikeAtol) {
    // White space and one sign may come first, then digits count up to the first other character:
    // "12x" gives 12 and "1 2" gives 1, while "--5" and "- 5" give 0 because no digit follows the
    // first sign directly. 2147483648 is one past the 32-bit range and stays at INT32_MAX. The
    // longest rows do not fit in 64 bits either, so a reader that clamps only after a 64-bit sum
    // has overflowed would fail here.
    const struct {
        const char* text;
        std::int32_t expected;
    } cases[] = {
        {"100", 100},
        {"113", 113},
        {"", 0},
        {"abc", 0},
        {"-5", -5},
        {"12x", 12},
        {"+113", 113},
        {" 105", 105},
        {"\t\n 7", 7},
        {"--5", 0},
        {"+-5", 0},
        {"- 5", 0},
        {"1 2", 1},
        {"0000113", 113},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"99999999999", INT32_MAX},
        {"99999999999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"-99999999999", INT32_MIN},
        {"-99999999999999999999999999", INT32_MIN},
    };
    for (const auto& c : cases) {
        // The quotes make an empty text or a leading blank visible in a failure message.
        EXPECT_EQ(read_version_number(c.text), c.expected) << '"' << c.text << '"';
    }
}

// Asking for usage does not stop the scan: {"-z100", "-h"} gives both usage and 100. Single-letter
// options are told by their first letter alone, so "-help" acts as -h, and case matters, so "-H"
// does not. An empty command line asks for usage, but one with an unknown short option does not.
TEST(CliOptions, ScanSetsUsageAndForcedVersion) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        bool usage;
        // 0 means that the version is to be detected. It is the result without -z, with a bare
        // "-z" and with "-zabc", so a later "-z" can undo an earlier "-z100".
        std::int32_t forced_version;
    } cases[] = {
        {"no arguments", {}, true, 0},
        {"files only", {"a.gp3", "b.gp3"}, false, 0},
        {"-z first", {"-z100", "a.gp3", "b.gp3"}, false, 100},
        {"-z between files", {"a.gp3", "-z100", "b.gp3"}, false, 100},
        {"-z last", {"a.gp3", "b.gp3", "-z100"}, false, 100},
        {"-z alone", {"-z113"}, false, 113},
        {"last -z counts", {"-z100", "a.gp3", "-z113"}, false, 113},
        {"last -z counts, also when it detects", {"-z100", "a.gp3", "-z"}, false, 0},
        {"bare -z", {"-z", "a.gp3"}, false, 0},
        {"-z with letters", {"-zabc", "a.gp3"}, false, 0},
        {"-z negative", {"-z-5", "a.gp3"}, false, -5},
        {"-z digits then letters", {"-z12x", "a.gp3"}, false, 12},
        {"-z with plus sign", {"-z+113", "a.gp3"}, false, 113},
        {"-z with leading blank", {"-z 105", "a.gp3"}, false, 105},
        {"-z clamped high", {"-z99999999999", "a.gp3"}, false, INT32_MAX},
        {"-z clamped low", {"-z-99999999999", "a.gp3"}, false, INT32_MIN},
        {"-? first", {"-?", "a.gp3"}, true, 0},
        {"-? after files", {"a.gp3", "b.gp3", "-?"}, true, 0},
        {"-h between files", {"a.gp3", "-h", "b.gp3"}, true, 0},
        {"-h with -z", {"-z100", "-h"}, true, 100},
        {"-h with trailing text", {"-help"}, true, 0},
        {"-v with a number", {"-v3", "a.gp3"}, false, 0},
        {"-H is not -h", {"-H"}, false, 0},
        {"-Z is not -z", {"-Z100", "a.gp3"}, false, 0},
        {"-V", {"-V", "a.gp3"}, false, 0},
        {"unknown option", {"-x", "a.gp3"}, false, 0},
        {"lone -", {"-"}, false, 0},
        {"empty argument is no option", {""}, false, 0},
        {"z without dash is a file", {"z100"}, false, 0},
    };
    for (const auto& c : cases) {
        // Adds the row's name to a failure in this turn of the loop; the checks themselves do not
        // say which row they belong to.
        SCOPED_TRACE(c.name);
        const Options options = scan_options(c.arguments);
        EXPECT_EQ(options.usage, c.usage);
        EXPECT_EQ(options.forced_version, c.forced_version);
    }
}

// The long options; the last of --json and --csv counts. (Unknown long
// options are errors: CliOptions.FaultsOfTheCommandLine.)
TEST(CliOptions, LongOptions) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        OutputMode mode;
        bool utf8;
        bool help;
        bool version;
    } cases[] = {
        {"none", {"a.gp3"}, OutputMode::text, false, false, false},
        {"--json", {"--json", "a.gp3"}, OutputMode::json, false, false, false},
        {"--csv after the file", {"a.gp3", "--csv"}, OutputMode::csv, false, false, false},
        {"--json then --csv", {"--json", "a.gp3", "--csv"}, OutputMode::csv, false, false, false},
        {"--csv then --json", {"--csv", "--json", "a.gp3"}, OutputMode::json, false, false, false},
        {"--utf8", {"--utf8", "a.gp3"}, OutputMode::text, true, false, false},
        {"--help", {"--help"}, OutputMode::text, false, true, false},
        {"--version", {"a.gp3", "--version"}, OutputMode::text, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Options options = scan_options(c.arguments);
        EXPECT_EQ(options.mode, c.mode);
        EXPECT_EQ(options.utf8, c.utf8);
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.version, c.version);
        // --help and --version set fields of their own and leave usage alone, which belongs to -h,
        // -? and the empty command line.
        EXPECT_FALSE(options.usage);
        EXPECT_EQ(options.forced_version, 0);
        EXPECT_EQ(options.error, "");
    }
}

// Options::files holds positions in the argument list and not names, so the list passed here must
// have the same order as the one scanned. A position past the end makes at() throw, which fails
// the test instead of reading outside the list.
std::vector<std::string> file_names(const Options& options, const std::vector<Argument>& arguments) {
    std::vector<std::string> names;
    for (const std::size_t index : options.files) names.push_back(arguments.at(index).text);
    return names;
}

std::vector<Argument> typed(const std::vector<std::string>& texts) {
    std::vector<Argument> arguments;
    // The false marks the text as typed by the user, so a leading "-" can make it an option. Rows
    // that need a name from pattern expansion build their Argument values by hand with true.
    for (const std::string& text : texts) arguments.push_back({text, false});
    return arguments;
}

// Which arguments name files: those that do not begin with "-", every one
// after "--", and every name that the tool's own pattern expansion gave.
TEST(CliOptions, FileArguments) {
    // In the first row the files are the arguments at 0, 2 and 5: the empty text counts as a file,
    // while "-x" and "-" are passed over in the text report. Only the first "--" is a marker; a
    // second one is a file name, and "--jsn" behind it is no fault. An expanded "-z100.gp3" is a
    // file and leaves forced_version at 0. "Monza" belongs to --track and so is not among the
    // files.
    const struct {
        const char* name;
        std::vector<Argument> arguments;
        std::vector<std::string> files;
        bool usage;
        std::int32_t forced_version;
        OutputMode mode;
    } cases[] = {
        {"options and files mixed", typed({"a.gp3", "-z100", "b.gp3", "-x", "-", ""}), {"a.gp3", "b.gp3", ""}, false,
         100, OutputMode::text},
        {"after --, every argument is a file",
         typed({"--csv", "--", "-x.gp3", "--json", "-h", "--", "--jsn"}), {"-x.gp3", "--json", "-h", "--", "--jsn"},
         false, 0, OutputMode::csv},
        {"-- alone", typed({"--"}), {}, false, 0, OutputMode::text},
        {"names from pattern expansion are files",
         {{"--csv", false}, {"-z100.gp3", true}, {"-h.gp3", true}, {"--json.gp3", true}, {"a.gp3", true}},
         {"-z100.gp3", "-h.gp3", "--json.gp3", "a.gp3"}, false, 0, OutputMode::csv},
        {"typed options beside expanded names still count",
         {{"-h.gp3", true}, {"-z113", false}, {"-h", false}}, {"-h.gp3"}, true, 113, OutputMode::text},
        {"a board rule's value is no file", typed({"--board", "--track", "Monza", "a.gp3", "--release=1.13"}),
         {"a.gp3"}, false, 0, OutputMode::text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Options options = scan_options(c.arguments);
        // Checked before the names, since a fault empties the file list and would otherwise show
        // up only as missing files.
        EXPECT_EQ(options.error, "");
        EXPECT_EQ(file_names(options, c.arguments), c.files);
        EXPECT_EQ(options.usage, c.usage);
        EXPECT_EQ(options.forced_version, c.forced_version);
        EXPECT_EQ(options.mode, c.mode);
    }
}

TEST(CliOptions, BatchAndBoardOptions) {
    // Each scan in this test must be free of faults, so that check sits here once. It is an EXPECT
    // because GoogleTest's ASSERT macros return without a value and cannot be used in a function
    // that returns Options.
    const auto scan = [](const std::vector<std::string>& arguments) {
        const Options options = scan_options(arguments);
        // The leading :: picks GoogleTest's namespace; within pitwise a plain testing could also
        // mean pitwise::testing, which the test support code uses.
        EXPECT_EQ(options.error, "") << ::testing::PrintToString(arguments);
        return options;
    };
    EXPECT_FALSE(scan({"a.gp3"}).recursive);
    EXPECT_TRUE(scan({"-r", "a"}).recursive);
    EXPECT_TRUE(scan({"a", "--recursive"}).recursive);
    EXPECT_FALSE(scan({"--csv", "a"}).strict);
    EXPECT_TRUE(scan({"--csv", "--strict", "a"}).strict);
    EXPECT_FALSE(scan({"a"}).board);
    EXPECT_TRUE(scan({"--board", "a"}).board);
    EXPECT_EQ(scan({"--board", "--markdown"}).mode, OutputMode::markdown);
    // --html stands before the --board that it needs, so whether the two go together can be judged
    // only after all arguments have been read.
    EXPECT_EQ(scan({"--html", "--board"}).mode, OutputMode::html);
    EXPECT_EQ(scan({"--board", "--html", "--csv"}).mode, OutputMode::csv);
    EXPECT_TRUE(scan({"--results", "a"}).results);
    EXPECT_EQ(scan({"--results", "--bbcode", "a"}).mode, OutputMode::bbcode);
    EXPECT_EQ(scan({"--results", "--title", "Round 3", "a"}).title, "Round 3");
    EXPECT_EQ(scan({"--board", "--title=Spa cup", "a"}).title, "Spa cup");
    // "Round 3" was taken as the title, which leaves "a" as the one file.
    EXPECT_EQ(scan({"--results", "--title", "Round 3", "a"}).files.size(), 1u);

    const struct {
        std::vector<std::string> arguments;
        // The position in the track list counted from 0, in the order that the error message names
        // them: Melbourne is 0, Monza 13, Suzuka 15. A beginning is enough if it fits one track:
        // "monte" fits Monte Carlo (5) but not Montreal. When --track is given twice, the last one
        // counts.
        std::optional<std::int32_t> track;
        // The release times 100, so "1.13" becomes 113; no value means that the rule was not
        // given.
        std::optional<std::int32_t> release;
        // One bit for each aid, F1 in bit 0 up to F8 in bit 7. "F2,F6" is 0x02 + 0x20 = 0x22, and
        // "f8,F1,F1" is 0x80 + 0x01 = 0x81, since naming an aid twice sets the same bit again.
        // Without a rule all bits are set; --no-aids clears them all.
        std::uint8_t allowed_aids;
    } rules[] = {
        {{"--board"}, std::nullopt, std::nullopt, 0xFF},
        {{"--board", "--track", "Monza"}, 13, std::nullopt, 0xFF},
        {{"--board", "--track=spa-francorchamps"}, 12, std::nullopt, 0xFF},
        {{"--track", "N\xC3\xBCrburgring", "--board"}, 14, std::nullopt, 0xFF},
        {{"--board", "--track", "Monza", "--track", "Suzuka"}, 15, std::nullopt, 0xFF},
        {{"--board", "--release", "1.00"}, std::nullopt, 100, 0xFF},
        {{"--board", "--release=1.13"}, std::nullopt, 113, 0xFF},
        {{"--board", "--allow-aids", "F2,F6"}, std::nullopt, std::nullopt, 0x22},
        {{"--board", "--allow-aids=f8,F1,F1"}, std::nullopt, std::nullopt, 0x81},
        {{"--board", "--no-aids"}, std::nullopt, std::nullopt, 0x00},
        {{"--board", "--track", "nurburgring"}, 14, std::nullopt, 0xFF},  // accents and case folded
        {{"--board", "--track", "SPA"}, 12, std::nullopt, 0xFF},          // a unique beginning
        {{"--board", "--track=monte"}, 5, std::nullopt, 0xFF},
    };
    for (const auto& c : rules) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const Options options = scan(c.arguments);
        EXPECT_EQ(options.rules.track_index, c.track);
        EXPECT_EQ(options.rules.release, c.release);
        EXPECT_EQ(options.rules.allowed_aids, c.allowed_aids);
    }
}

// Every CSV column's name, as the message of an unknown --require field lists them.
std::string csv_field_list() {
    std::string list;
    // The list is built from the column table itself, so a new column does not break the expected
    // messages. The name has to become a std::string first, because two C strings cannot be joined
    // with +.
    for (const char* name : kCsvColumnNames) list += (list.empty() ? "" : ", ") + std::string(name);
    return list;
}

// A fault of the command line is one message; the scan names no file then,
// and a fault counts before -h.
TEST(CliOptions, FaultsOfTheCommandLine) {
    // Their order is also the numbering used for track_index, so a track moved here no longer fits
    // the numbers expected in BatchAndBoardOptions.
    const std::string tracks =
        "Melbourne, Interlagos, Buenos Aires, Imola, Barcelona, Monte Carlo, Montreal, Magny-Cours, Silverstone, "
        "A1-Ring, Hockenheim, Hungaroring, Spa-Francorchamps, Monza, N\xC3\xBCrburgring, Suzuka";
    // Of several faults the first one is reported: "--utf-8" and not "--jsonl". An argument that
    // is not UTF-8 is converted for the message, so the single byte FC comes out as C3 BC. The job
    // count is read more strictly than the -z number: digits only, from 1 to 1024, so "+4", " 4"
    // and "4x" are refused although -z would take them.
    const struct {
        // Argument values and not plain strings, because an option that needs a value must not
        // take an expanded name. In "--track" followed by the expanded "Monza.gp3" the value is
        // missing; otherwise a pattern's first file would vanish into the option. A typed argument
        // is taken even if it begins with "-", so "-j" "-2" complains about the value '-2'.
        std::vector<Argument> arguments;
        // Without the "pitwise: " in front, which the loop adds.
        std::string error;
    } cases[] = {
        {typed({"--jsn", "a.gp3"}), "unknown option '--jsn'"},
        {typed({"a.gp3", "--JSON"}), "unknown option '--JSON'"},
        {typed({"--json=1"}), "unknown option '--json=1'"},
        {typed({"--utf-8", "--jsonl"}), "unknown option '--utf-8'"},
        {typed({"-h", "--jsn"}), "unknown option '--jsn'"},
        {typed({"--board", "--track"}), "option '--track' needs a value"},
        {{{"--board", false}, {"--track", false}, {"Monza.gp3", true}}, "option '--track' needs a value"},
        {typed({"--board", "--track", "Monzza"}), "no track is named 'Monzza'; the tracks are " + tracks},
        {typed({"--board", "--track=\xFC"}), "no track is named '\xC3\xBC'; the tracks are " + tracks},
        {typed({"--board", "--release", "1.1"}), "--release takes 1.00 or 1.13, not '1.1'"},
        {typed({"--board", "--release", "113"}), "--release takes 1.00 or 1.13, not '113'"},
        {typed({"--board", "--allow-aids", "F9"}),
         "--allow-aids takes aids F1 to F8 separated by commas (F2,F6), not 'F9'"},
        {typed({"--board", "--allow-aids", "F1,"}),
         "--allow-aids takes aids F1 to F8 separated by commas (F2,F6), not 'F1,'"},
        {typed({"--board", "--allow-aids="}), "--allow-aids takes aids F1 to F8 separated by commas (F2,F6), not ''"},
        {typed({"--board", "--allow-aids", "F1 F2"}),
         "--allow-aids takes aids F1 to F8 separated by commas (F2,F6), not 'F1 F2'"},
        {typed({"--track", "Monza", "a.gp3"}), "option '--track' works with --board or --season only"},
        {typed({"--csv", "--no-aids", "--release", "1.00"}), "option '--no-aids' works with --board or --season only"},
        {typed({"--allow-aids=F1"}), "option '--allow-aids' works with --board or --season only"},
        {typed({"--markdown", "a.gp3"}), "option '--markdown' works with --board, --results or --season only"},
        {typed({"--html"}), "option '--html' works with --board, --results or --season only"},
        {typed({"--bbcode", "a.gp3"}), "option '--bbcode' works with --board, --results or --season only"},
        {typed({"--title", "Round 3", "a.gp3"}), "option '--title' works with --board, --results or --season only"},
        {typed({"--results", "--title"}), "option '--title' needs a value"},
        {typed({"--results", "--board", "a.gp3"}), "options '--board' and '--results' cannot go together"},
        {typed({"--results", "--track", "Monza", "a.gp3"}), "option '--track' works with --board or --season only"},
        {typed({"--board", "--track", "m"}), "no track is named 'm'; the tracks are " + tracks},  // Melbourne, Monte Carlo, ...
        {typed({"--board", "--no-aids", "--allow-aids", "F3"}),
         "--no-aids and --allow-aids are two rules for the aids: give one of them"},
        {typed({"--board", "--allow-aids", "F3", "--no-aids"}),
         "--no-aids and --allow-aids are two rules for the aids: give one of them"},
        {typed({"--board", "--file-names", "short"}), "--file-names takes path|base|none, not 'short'"},
        {typed({"--board", "--left-out=some"}), "--left-out takes all|problems|none, not 'some'"},
        {typed({"--board", "--entrant-by", "sender"}), "--entrant-by takes name|folder, not 'sender'"},
        {typed({"--board", "--require", "level"}),
         "--require takes a field, an operator (=, !=, <, <=, >, >=) and a value, not 'level'"},
        {typed({"--board", "--require", "levl=Ace"}), "--require: no field is named 'levl'; the fields are " + csv_field_list()},
        {typed({"--board", "--require", "frame_rate>=fast"}),
         "--require: the field frame_rate holds numbers, not 'fast'; the fields are " + csv_field_list()},
        // Outside the text report an unknown option may be a file's name: it is refused.
        {typed({"--board", "-Jos fastest.gp3", "a.gp3"}),
         "unknown option '-Jos fastest.gp3' (to read a file of that name, put -- before the file names)"},
        {typed({"--csv", "a.gp3", "-x"}), "unknown option '-x' (to read a file of that name, put -- before the file names)"},
        {typed({"--json", "-real.gp3"}),
         "unknown option '-real.gp3' (to read a file of that name, put -- before the file names)"},
        {typed({"--board", "-"}), "unknown option '-' (to read a file of that name, put -- before the file names)"},
        {typed({"-j0", "a.gp3"}), "bad value for -j: '0' (a number from 1 to 1024)"},
        {typed({"-j", "-2", "a.gp3"}), "bad value for -j: '-2' (a number from 1 to 1024)"},
        {typed({"-j-1"}), "bad value for -j: '-1' (a number from 1 to 1024)"},
        {typed({"-jx", "a.gp3"}), "bad value for -j: 'x' (a number from 1 to 1024)"},
        {typed({"-j4x"}), "bad value for -j: '4x' (a number from 1 to 1024)"},
        {typed({"-j+4"}), "bad value for -j: '+4' (a number from 1 to 1024)"},
        {typed({"-j1025"}), "bad value for -j: '1025' (a number from 1 to 1024)"},
        {typed({"-j99999999999999999999"}), "bad value for -j: '99999999999999999999' (a number from 1 to 1024)"},
        {typed({"--jobs=", "a.gp3"}), "bad value for --jobs: '' (a number from 1 to 1024)"},
        {typed({"--jobs", " 4"}), "bad value for --jobs: ' 4' (a number from 1 to 1024)"},
        {typed({"--jobs=\xFC"}), "bad value for --jobs: '\xC3\xBC' (a number from 1 to 1024)"},
        {typed({"a.gp3", "-j"}), "option '-j' needs a value"},
        {{{"--jobs", false}, {"4.gp3", true}}, "option '--jobs' needs a value"},
    };
    for (const auto& c : cases) {
        // Only the texts go into the trace: a list of strings prints readably, while GoogleTest
        // shows a struct that has no printer of its own as raw bytes.
        std::vector<std::string> texts;
        for (const Argument& a : c.arguments) texts.push_back(a.text);
        SCOPED_TRACE(::testing::PrintToString(texts));
        const Options options = scan_options(c.arguments);
        EXPECT_EQ(options.error, "pitwise: " + c.error);
        // This holds even when a good name came before the fault, as in {"a.gp3", "--JSON"}, so
        // nothing is read from a command line that was only partly understood.
        EXPECT_TRUE(options.files.empty());
    }
}

// -jN, -j N, --jobs N and --jobs=N; the last one given counts.
TEST(CliOptions, Jobs) {
    const struct {
        std::vector<std::string> arguments;
        // 0 means that no number was given; it cannot be asked for, since "-j0" is a fault. 1024
        // is the highest number taken, and leading zeros are allowed.
        std::int32_t jobs;
    } cases[] = {
        {{"a.gp3"}, 0},
        {{"-j4", "a.gp3"}, 4},
        {{"-j", "12", "a.gp3"}, 12},
        {{"--jobs", "1", "a.gp3"}, 1},
        {{"a.gp3", "--jobs=1024"}, 1024},
        {{"-j007", "a.gp3"}, 7},
        {{"-j2", "--jobs=3", "a.gp3"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const Options options = scan_options(c.arguments);
        EXPECT_EQ(options.error, "");
        EXPECT_EQ(options.jobs, c.jobs);
        // The "12" of {"-j", "12", "a.gp3"} must not turn up as a file. typed() rebuilds the list
        // in the same order, so the positions in options.files still fit.
        EXPECT_EQ(file_names(options, typed(c.arguments)), std::vector<std::string>{"a.gp3"});
    }
    // The list type is written out because scan_options takes both strings and Argument values.
    EXPECT_FALSE(scan_options(std::vector<std::string>{"a.gp3"}).quiet);
    EXPECT_TRUE(scan_options(std::vector<std::string>{"--quiet", "a.gp3"}).quiet);
}

// ---- The files that the names stand for (-r) ----------------------------------

// A made-up file system: folder -> its listing; every other name is no
// folder. The walk it gives refers to it.
class FakeFolders {
public:
    // The separator is a parameter so that names in the Windows manner can be tested on any
    // system.
    explicit FakeFolders(std::map<std::string, FolderListing> folders, char separator = '/')
        : folders_(std::move(folders)), separator_(separator) {}
    // The path must match a key exactly: "laps" and "laps/" are two different names here. A name
    // that is not in the map gets the default listing, which the walk takes as a file.
    FolderListing operator()(const std::string& path) const {
        const auto found = folders_.find(path);
        return found == folders_.end() ? FolderListing{} : found->second;
    }
    // The object serves as the listing function itself, through operator(), and goes together with
    // the separator used for joining names.
    FolderWalk walk() const { return {*this, separator_}; }

private:
    std::map<std::string, FolderListing> folders_;
    char separator_;
};

// true says that the name is a folder, 0 that its listing could be read.
FolderListing folder_of(std::vector<FolderEntry> entries) { return {true, 0, std::move(entries)}; }
// Still a folder, but with an error code and no entries, so the walk reports it under its own name
// instead of passing it on as a file.
FolderListing unreadable_folder() { return {true, EACCES, {}}; }

// "name" for a file to read, "name !13" for a folder that could not be read.
std::vector<std::string> visited(const std::string& name, bool recursive, const FolderWalk& walk,
                                 std::size_t stop_after = 100) {
    std::vector<std::string> names;
    visit_files(name, recursive, walk, [&](const std::string& file, int error) {
        names.push_back(error == 0 ? file : file + " !" + std::to_string(error));
        // Returning false ends the walk. The size is compared after the name was added, so
        // stop_after = 2 leaves exactly two names.
        return names.size() < stop_after;
    });
    return names;
}

TEST(CliInputs, AFolderStandsForItsGp3FilesDepthFirstInByteOrder) {
    using T = EntryType;
    // The entries are out of order on purpose, so the walk has to sort them. The type decides
    // before the name does: "z.gp3" and "a.gp3d" are folders and are entered, while
    // "link-to-folder.gp3" is neither file nor folder and is left out in spite of its suffix.
    // "notes.txt" and "a.gp3.bak" fall away by their suffix.
    const FakeFolders folders({
        {"laps", folder_of({{"notes.txt", T::file}, {"sub", T::folder}, {"a.gp3", T::file}, {"B.GP3", T::file},
                            {"link-to-folder.gp3", T::other}, {"z.gp3", T::folder}, {"a.gp3.bak", T::file},
                            {"a.gp3d", T::folder}, {"_x.Gp3", T::file}})},
        {"laps/sub", folder_of({{"deep", T::folder}, {"c.gp3", T::file}, {"empty", T::folder}})},
        {"laps/sub/deep", unreadable_folder()},
        {"laps/sub/empty", folder_of({})},
        {"laps/z.gp3", folder_of({{"y.gp3", T::file}})},
        {"laps/a.gp3d", folder_of({{"in.gp3", T::file}})},
        {"locked", unreadable_folder()},
    });
    const FolderWalk walk = folders.walk();
    // Bytes are compared as they are, so 'B' (0x42) comes before '_' (0x5F) and that before 'a'
    // (0x61). Files and folders are sorted together, and a folder's files stand at the folder's
    // own place. The unreadable "deep" takes its turn after "c.gp3" without ending the walk, and
    // the empty folder adds nothing.
    const std::vector<std::string> laps = {"laps/B.GP3", "laps/_x.Gp3", "laps/a.gp3", "laps/a.gp3d/in.gp3",
                                           "laps/sub/c.gp3", "laps/sub/deep !" + std::to_string(EACCES),
                                           "laps/z.gp3/y.gp3"};
    EXPECT_EQ(visited("laps", true, walk), laps);
    // Without -r a folder's name is handed on unchanged, and none of its entries appear.
    EXPECT_EQ(visited("laps", false, walk), (std::vector<std::string>{"laps"}));
    EXPECT_EQ(visited("locked", true, walk), (std::vector<std::string>{"locked !" + std::to_string(EACCES)}));
    EXPECT_EQ(visited("a.txt", true, walk), (std::vector<std::string>{"a.txt"}));  // a file named stands for itself
    EXPECT_EQ(visited("laps", true, walk, 2), (std::vector<std::string>{"laps/B.GP3", "laps/_x.Gp3"}));
}

TEST(CliInputs, NamesJoinedWithTheSystemsSeparator) {
    const FolderListing one = folder_of({{"x.gp3", EntryType::file}});
    // A name that already ends in a separator gets no second one. The temporary FakeFolders lives
    // until the end of the whole expression, so its walk can still be used while visited() runs.
    EXPECT_EQ(visited("laps/", true, FakeFolders({{"laps/", one}}).walk()), (std::vector<std::string>{"laps/x.gp3"}));
    EXPECT_EQ(visited("laps", true, FakeFolders({{"laps", one}}, '\\').walk()), (std::vector<std::string>{"laps\\x.gp3"}));
    EXPECT_EQ(visited("laps\\", true, FakeFolders({{"laps\\", one}}, '\\').walk()), (std::vector<std::string>{"laps\\x.gp3"}));
    // On Windows "C:" is the current folder of that drive, while "C:\x.gp3" would be a file in its
    // root, so no separator may be put in.
    EXPECT_EQ(visited("C:", true, FakeFolders({{"C:", one}}, '\\').walk()), (std::vector<std::string>{"C:x.gp3"}));
    // With a backslash as the separator, a "/" at the end counts as one too.
    EXPECT_EQ(visited("a/", true, FakeFolders({{"a/", one}}, '\\').walk()), (std::vector<std::string>{"a/x.gp3"}));
    // Where "/" is the separator, a colon is an ordinary character and the name is joined like any
    // other.
    EXPECT_EQ(visited("C:", true, FakeFolders({{"C:", one}}).walk()), (std::vector<std::string>{"C:/x.gp3"}));
}

TEST(CliInputs, Gp3SuffixInAnyCase) {
    for (const char* name : {"a.gp3", "A.GP3", "b.Gp3", ".gp3", "dir/x.gP3"}) EXPECT_TRUE(has_gp3_suffix(name)) << name;
    // "gp3" and the empty name are shorter than the suffix, so the length has to be checked before
    // the end of the name is compared.
    for (const char* name : {"gp3", "a.gp3x", "a.gp", "a_gp3", "a.gp3 ", ""}) EXPECT_FALSE(has_gp3_suffix(name)) << name;
}

// A folder that cannot be read has its record in every mode, with the system's reason.
TEST(CliInputs, AFolderThatCannotBeReadHasItsRecord) {
    // Taken from the system, because the wording for an error code differs between platforms.
    const std::string reason = std::strerror(EACCES);
    const struct {
        std::vector<std::string> arguments;
        std::string output;  // the whole output, or for --json a piece of its one record
    } cases[] = {
        {{"-r", "locked"},
         "Pitwise 1.01 - reader of GP3 hotlaps and saved games\n\n*** locked:\n*** could not open file 'locked': " +
             reason + "\n"},
        {{"--json", "-r", "locked"},
         "\"status\":\"error\",\"warnings\":[],\"message\":\"could not open file 'locked': " + reason + "\""},
        {{"--board", "--json", "-r", "locked"},
         "{\"file\":\"locked\",\"track\":null,\"position\":null,\"driver\":null,\"lap_time\":null,\"lap_ms\":null,"
         "\"gap_ms\":null,\"split1_ms\":null,\"split2_ms\":null,\"aids\":null,\"release\":null,"
         "\"lap_from_fastest_lap\":null,\"reason_code\":\"cannot_be_read\",\"reason\":\"cannot be read: could not "
         "open file 'locked': " + reason + "\",\"entrant\":null}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        StringSink out;
        std::vector<std::string> opened;
        const auto open = [&opened](const std::string& name) {
            opened.push_back(name);
            // The cast gives the lambda the return type FILE*; a bare nullptr would make it
            // std::nullptr_t.
            return static_cast<std::FILE*>(nullptr);
        };
        const auto print_error_line = [](const std::string&) {};
        const FakeFolders folders({{"locked", unreadable_folder()}});
        DriverContext context{out, false, open, print_error_line, folders.walk()};
        const int status = run_pitwise(c.arguments, context);
        // Only the first argument is looked at, so the row with --board and --json goes to the
        // exact comparison below. For plain --json the beginning of the record and one piece of it
        // are checked, which leaves the fields between them open.
        if (c.arguments[0] == "--json") {
            // rfind with position 0 can match only at the very start, so this tests what the
            // output begins with.
            EXPECT_EQ(out.text().rfind("{\"file\":\"locked\",", 0), 0u) << out.text();
            EXPECT_NE(out.text().find(c.output), std::string::npos) << out.text();
        } else {
            EXPECT_EQ(out.text(), c.output);
        }
        // The listing has already failed, so the folder must be reported from that error and not
        // be tried as a file.
        EXPECT_TRUE(opened.empty());
        // A name of the command line that cannot be opened: the board says so with status 1.
        EXPECT_EQ(status, c.arguments[0] == "--json" ? 2 : c.arguments[0] == "--board" ? 1 : 0);
    }
}

}  // namespace
}  // namespace pitwise
