#include "cli/driver.hpp"

#include <cerrno>
#include <chrono>
#include <optional>
#include <string_view>
#include <utility>

#include "base/print.hpp"
#include "base/system_error_text.hpp"
#include "base/text_encoding.hpp"
#include "cli/ordered_jobs.hpp"
#include "cli/progress_line.hpp"
#include "cli/results_run.hpp"
#include "cli/season_run.hpp"
#include "cli/tool_texts.hpp"
#include "pitwise/board.hpp"
#include "pitwise/pitwise.hpp"

namespace pitwise {
namespace {

constexpr int kStatusInternalError = 1;
constexpr int kStatusNotAllReported = 2;
constexpr int kStatusCommandLineError = 2;
constexpr int kStatusNameMissing = 1;  // the board: a name of the command line could not be opened

FileFacts refused(RefusalKind kind, int error_number) {
    Refusal refusal;
    refusal.kind = kind;
    refusal.error_number = error_number;
    FileFacts facts;
    facts.outcome = std::move(refusal);
    return facts;
}

// One file from its name to its facts: opened by the system's layer, read by
// the container. A folder that -r could not read is refused as a file that
// cannot be opened.
FileFacts read_named_file(const std::string& name, int folder_error, const ReadOptions& options, RunContext& run,
                          DriverContext& context) {
    if (folder_error != 0) return refused(RefusalKind::cannot_open, folder_error);
    errno = 0;
    std::FILE* stream = context.open_for_reading(name);
    // A pipe or a device is never read: it is refused as the reader always
    // refused one that it could not seek in.
    if (stream == nullptr && errno == kNotARegularFile) return refused(RefusalKind::cannot_read, ESPIPE);
    if (stream == nullptr) return refused(RefusalKind::cannot_open, errno != 0 ? errno : ENOENT);
    // The stream's buffer, of the size the C library would choose, lives here while the
    // stream is open: the library would ask the system for the file's status once more to
    // size one, and allocate it, for every file.
    char buffer[4096];
    std::setvbuf(stream, buffer, _IOFBF, sizeof buffer);
    FileFacts facts = read_facts_from_stream(stream, options, run);
    std::fclose(stream);
    return facts;
}

// Calls visit(FileToRead) for every file of the command line, in order,
// until a visit returns false. With `notes` (the board's walk) the other
// entries a folder holds follow its files, each with why it is not read.
template <typename Visit>
void for_each_file(const std::vector<Argument>& arguments, const Options& options, DriverContext& context,
                   Visit&& visit, WalkNotes* notes) {
    for (const std::size_t index : options.files) {
        const auto file = [&](const std::string& name, int folder_error) {
            return visit(FileToRead{name, folder_error, index, {}});
        };
        if (!visit_files(arguments[index].text, options.recursive, context.folders, file, notes)) return;
        if (notes == nullptr) continue;
        for (WalkNotes::Other& other : notes->others) {
            if (!visit(FileToRead{std::move(other.path), 0, index, std::move(other.what)})) return;
        }
        notes->others.clear();
    }
}

// A batch form over more files than this, without -j, is read on every
// processor; a shorter run on one thread, as its files take about as long to
// read as the workers take to start.
constexpr std::size_t kSerialUpTo = 8;

// -j as given; else one file at a time for the text report, which reads no
// file after one that stops the run, and every processor for a batch form.
JobsPlan jobs_plan(const Options& options, const DriverContext& context, bool batch) {
    if (options.jobs != 0) return {static_cast<unsigned>(options.jobs), 0};
    if (!batch) return {1, 0};
    return {context.processors, kSerialUpTo};
}

// The progress line, when standard error is a terminal and --quiet is not
// given. Where standard output is a terminal too, the reports and records
// that come as files are read show how far the run is, and a line drawn
// among them would break them up: only the board, which comes at the end,
// has one there.
std::chrono::steady_clock::time_point steady_now() { return std::chrono::steady_clock::now(); }

std::optional<ProgressLine> progress_line(const Options& options, const DriverContext& context) {
    if (options.quiet || !context.terminal_error || (context.terminal && !options.board)) return std::nullopt;
    std::optional<std::size_t> named;
    if (!options.recursive) named = options.files.size();
    return ProgressLine(context.terminal_error, steady_now, {}, named);
}

// Maps every file of the command line with work(file, run) and hands the
// results to consume(result) in order, as the jobs plan says
// (cli/ordered_jobs.hpp), with the progress line.
template <typename Result, typename Work, typename Consume>
void read_in_order(const std::vector<Argument>& arguments, const Options& options, DriverContext& context,
                   bool batch, Work&& work, Consume&& consume, WalkNotes* notes = nullptr) {
    std::optional<ProgressLine> progress = progress_line(options, context);
    const auto walk = [&](auto&& visit) { for_each_file(arguments, options, context, visit, notes); };
    run_in_order<Result>(jobs_plan(options, context, batch), walk, work, consume, progress ? &*progress : nullptr);
}

// Reads every file named, as the jobs plan says, and hands each to
// visit(name, facts) in order until a visit returns false (for --results,
// which shows no image digest).
void read_each_file(const std::vector<Argument>& arguments, const Options& options, DriverContext& context,
                    FileVisit visit) {
    struct NamedFacts {
        std::string name;
        FileFacts facts;
    };
    const ReadOptions read_options{.forced_release = options.forced_version, .image_digest = false};  // not shown
    read_in_order<NamedFacts>(
        arguments, options, context, true,
        [&](const FileToRead& file, RunContext& run) {
            return NamedFacts{file.name, read_named_file(file.name, file.folder_error, read_options, run, context)};
        },
        [&](NamedFacts&& file) { return visit(file.name, file.facts); });
}

// True while standard output takes what is written; else says why on
// standard error.
bool output_holds(DriverContext& context) {
    if (!context.out.failed()) return true;
    std::string line = "pitwise: cannot write the report: %s";
    line.replace(line.find("%s"), 2, system_error_text(context.out.error_number()));
    context.print_error_line(line);
    return false;
}

int finish(DriverContext& context, int status) {
    context.out.flush();
    return output_holds(context) ? status : kStatusInternalError;
}

// The name below the folder named on the command line, for the entrants'
// folders; the name as given for a file named itself.
std::string relative_name(const std::string& name, const std::string& named, char separator) {
    if (name.size() <= named.size() || name.compare(0, named.size(), named) != 0) return name;
    const char next = name[named.size()];
    return name.substr(named.size() + (next == '/' || next == separator ? 1 : 0));
}

// A file's name as the text report writes it: in ISO 8859-1 when the
// report's other texts are (latin1_names without --utf8) and every character
// of the name fits; else as given.
std::string shown_name(const std::string& name, bool latin1) {
    if (!latin1) return name;
    std::optional<std::string> narrow = utf8_to_latin1(name);
    return narrow ? std::move(*narrow) : name;
}

// A sink's text in a string of its own size: a file's output waits for its
// turn in the window of the files read on several threads (cli/ordered_jobs.hpp),
// which is bounded by what the results hold, not by what they grew through.
std::string exact_text(StringSink& sink) {
    std::string text = sink.take();
    text.shrink_to_fit();
    return text;
}

// One file's part of the text report, and whether the run stops after it.
struct TextOfFile {
    std::string text;
    bool stopped = false;
};

int run_text(const std::vector<Argument>& arguments, const Options& options, DriverContext& context) {
    const ReadOptions read_options{.forced_release = options.forced_version, .image_digest = false, .field = false};  // not shown
    TextOptions text_options;
    text_options.stored_text_utf8 = options.utf8 || context.utf8_output;
    text_options.visible_controls = context.terminal;
    const bool latin1_names = context.latin1_names && !text_options.stored_text_utf8;
    bool stopped = false;
    read_in_order<TextOfFile>(
        arguments, options, context, false,
        [&](const FileToRead& file, RunContext& run) {
            // On a terminal a stranger's file name never reaches it raw.
            const std::string shown = context.terminal ? name_for_terminal(shown_name(file.name, latin1_names))
                                                       : shown_name(file.name, latin1_names);
            StringSink text;
            text.write("\n*** ");
            text.write(shown);
            text.write(":\n");
            const FileFacts facts = read_named_file(file.name, file.folder_error, read_options, run, context);
            write_text_report(facts, shown, text, text_options);
            return TextOfFile{exact_text(text), facts.stopped()};
        },
        [&](TextOfFile&& file) {
            context.out.write(file.text);
            // The log runs past the image: the run ends here, as after any internal error.
            stopped = file.stopped;
            if (stopped) write_internal_error(context.out, 1);
            return !stopped && !context.out.failed();
        });
    const int status = finish(context, 0);
    return stopped ? kStatusInternalError : status;
}

// One file's record (a JSON line or a CSV row), and whether it counts as reported.
struct RecordOfFile {
    std::string text;
    bool reported = false;
};

int run_records(const std::vector<Argument>& arguments, const Options& options, DriverContext& context) {
    const ReadOptions read_options{options.forced_version};
    const bool csv = options.mode == OutputMode::csv;
    if (csv) write_csv_header(context.out);
    bool all_reported = true;
    read_in_order<RecordOfFile>(
        arguments, options, context, true,
        [&](const FileToRead& file, RunContext& run) {
            const FileFacts facts = read_named_file(file.name, file.folder_error, read_options, run, context);
            const bool warned = options.strict && facts.checksum_mismatch;
            StringSink record;
            if (csv) write_csv_row(record, context.terminal ? name_for_terminal(file.name) : file.name, facts);
            else write_json_record(record, file.name, facts);
            return RecordOfFile{exact_text(record), record_status(facts) == "reported" && !warned};
        },
        [&](RecordOfFile&& record) {
            all_reported = all_reported && record.reported;
            context.out.write(record.text);
            return !context.out.failed();
        });
    return finish(context, all_reported ? 0 : kStatusNotAllReported);
}

BoardForm board_form(OutputMode mode) {
    switch (mode) {
        case OutputMode::text: break;
        case OutputMode::json: return BoardForm::json_lines;
        case OutputMode::csv: return BoardForm::csv;
        case OutputMode::markdown: return BoardForm::markdown;
        case OutputMode::html: return BoardForm::html;
        case OutputMode::bbcode: return BoardForm::bbcode;
    }
    return BoardForm::text;
}

// Every file is read first, and only its board entry kept; then the board is
// ranked and written. Files left out do not change the exit status; a name
// of the command line that cannot be opened makes it 1, after the board.
int run_board(const std::vector<Argument>& arguments, const Options& options, DriverContext& context) {
    BoardReading reading;
    if (!options.recursive) reading.entries.reserve(options.files.size());
    const bool named_missing = read_board_files(arguments, options, reading, context);
    Board board = rank_board(std::move(reading.entries), options.rules);
    board.layout = board_layout(options, reading.notes.passed_over, context);
    write_board(context.out, board, board_form(options.mode));
    return finish(context, named_missing ? kStatusNameMissing : 0);
}

// A file's text, for the entrants and rules files: none when it cannot be
// opened or read, or holds more than a list of entrants ever would.
std::optional<std::string> read_small_file(const std::string& name, DriverContext& context) {
    constexpr std::size_t kLimit = 4 << 20;
    std::FILE* stream = context.open_for_reading(name);
    if (stream == nullptr) return std::nullopt;
    std::string text;
    char buffer[8192];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0 && text.size() <= kLimit) text.append(buffer, got);
    const bool failed = std::ferror(stream) != 0 || text.size() > kLimit;
    std::fclose(stream);
    if (failed) return std::nullopt;
    return text;
}

// The entrants file read into the rules; the error message, or empty.
std::string read_entrants_file(Options& options, DriverContext& context) {
    if (options.entrants_file.empty()) return {};
    const std::optional<std::string> text = read_small_file(options.entrants_file, context);
    const std::string file = utf8_or_latin1(options.entrants_file);
    if (!text) return "pitwise: cannot read the entrants file '" + file + "'";
    EntrantsList list = read_entrants(*text);
    if (!list.error.empty()) return "pitwise: entrants file '" + file + "': " + list.error;
    options.rules.entrants = std::move(list.entrants);
    return {};
}

// The text report passes over unknown one-letter options, as it always did;
// it says so when a file of that name exists, which was likely meant.
void note_ignored_options(const std::vector<Argument>& arguments, const Options& options, DriverContext& context) {
    if (options.board || options.results || options.season || options.mode != OutputMode::text) return;
    for (const std::size_t index : options.ignored_options) {
        std::FILE* stream = context.open_for_reading(arguments[index].text);
        if (stream == nullptr) continue;
        std::fclose(stream);
        context.print_error_line("pitwise: '" + arguments[index].text +
                                 "' is taken for an option and ignored (to read the file of that name, put -- before "
                                 "the file names)");
    }
}

}  // namespace

// One file of the board as read: its entry, and whether it is a name of the
// command line that cannot be opened.
struct BoardRead {
    BoardEntry entry;
    bool named_missing = false;
};

bool read_board_files(const std::vector<Argument>& arguments, const Options& options, BoardReading& reading,
                      DriverContext& context) {
    const ReadOptions read_options{.forced_release = options.forced_version, .field = false};  // not ranked
    bool named_missing = false;
    read_in_order<BoardRead>(
        arguments, options, context, true,
        [&](const FileToRead& file, RunContext& run) {
            const std::string& named = arguments[file.named].text;
            BoardRead read;
            if (!file.skipped.empty()) {
                read.entry = skipped_entry(file.name, file.skipped);
            } else {
                const FileFacts facts = read_named_file(file.name, file.folder_error, read_options, run, context);
                read.entry = board_entry(facts, file.name, options.rules);
                read.named_missing = file.name == named && read.entry.kind == EntryKind::unreadable &&
                                     facts.refusal() != nullptr && facts.refusal()->kind == RefusalKind::cannot_open;
            }
            read.entry.relative = relative_name(file.name, named, context.folders.separator);
            return read;
        },
        [&](BoardRead&& read) {
            named_missing = named_missing || read.named_missing;
            reading.entries.push_back(std::move(read.entry));
            return true;
        },
        &reading.notes);
    return named_missing;
}

BoardLayout board_layout(const Options& options, std::size_t passed_over, const DriverContext& context) {
    BoardLayout layout = options.layout;
    layout.title = options.title;
    layout.passed_over = passed_over;
    layout.visible_controls = context.terminal;
    return layout;
}

int finish_run(DriverContext& context, int status) { return finish(context, status); }

int run_pitwise(const std::vector<Argument>& typed, DriverContext& context) {
    const RulesExpansion expansion =
        expand_rules_files(typed, [&context](const std::string& name) { return read_small_file(name, context); });
    const std::vector<Argument>& arguments = expansion.arguments;
    Options options = scan_options(arguments);
    if (options.error.empty()) options.error = expansion.error;
    if (options.error.empty()) options.error = read_entrants_file(options, context);
    if (!options.error.empty()) {
        context.print_error_line(options.error);
        context.print_error_line(std::string(kUsageLine, sizeof kUsageLine - 2));  // without its line end
        return kStatusCommandLineError;
    }
    const bool text_report = options.mode == OutputMode::text && !options.board && !options.results && !options.season;
    if (options.help || options.usage || options.version || text_report) write_banner(context.out);
    if (options.help) {
        context.out.write(kUsageLine);
        context.out.write(kOptionList);
        return finish(context, 0);
    }
    if (options.usage) {
        context.out.write(kUsageLine);
        return finish(context, 0);
    }
    if (options.version) return finish(context, 0);
    if (options.board) return run_board(arguments, options, context);
    if (options.results) {
        const bool all = run_results(options, context.out, [&](FileVisit visit) { read_each_file(arguments, options, context, visit); });
        return finish(context, all ? 0 : kStatusNotAllReported);
    }
    if (options.season) return run_season(arguments, options, context);
    note_ignored_options(arguments, options, context);
    if (text_report) return run_text(arguments, options, context);
    return run_records(arguments, options, context);
}

int run_pitwise(const std::vector<std::string>& arguments, DriverContext& context) {
    std::vector<Argument> typed;
    typed.reserve(arguments.size());
    for (const std::string& text : arguments) typed.push_back(Argument{text, false});
    return run_pitwise(typed, context);
}

}  // namespace pitwise
