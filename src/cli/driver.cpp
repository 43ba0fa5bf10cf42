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
    if (stream == nullptr) return refused(RefusalKind::cannot_open, errno != 0 ? errno : ENOENT);
    FileFacts facts = read_facts_from_stream(stream, options, run);
    std::fclose(stream);
    return facts;
}

// Calls visit(name, folder_error) for every file of the command line, in
// order, until a visit returns false.
template <typename Visit>
void for_each_file(const std::vector<Argument>& arguments, const Options& options, DriverContext& context,
                   Visit&& visit) {
    for (const std::size_t index : options.files) {
        if (!visit_files(arguments[index].text, options.recursive, context.folders, visit)) return;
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
std::optional<ProgressLine> progress_line(const Options& options, const DriverContext& context) {
    if (options.quiet || !context.terminal_error || (context.terminal && !options.board)) return std::nullopt;
    std::optional<std::size_t> named;
    if (!options.recursive) named = options.files.size();
    return ProgressLine(context.terminal_error, [] { return std::chrono::steady_clock::now(); }, {}, named);
}

// Maps every file of the command line with work(file, run) and hands the
// results to consume(result) in order, as the jobs plan says
// (cli/ordered_jobs.hpp), with the progress line.
template <typename Result, typename Work, typename Consume>
void read_in_order(const std::vector<Argument>& arguments, const Options& options, DriverContext& context,
                   bool batch, Work&& work, Consume&& consume) {
    std::optional<ProgressLine> progress = progress_line(options, context);
    const auto walk = [&](auto&& visit) {
        for_each_file(arguments, options, context, [&](const std::string& name, int folder_error) {
            return visit(FileToRead{name, folder_error});
        });
    };
    run_in_order<Result>(jobs_plan(options, context, batch), walk, work, consume, progress ? &*progress : nullptr);
}

// Reads every file named, as the jobs plan says, and hands each to
// visit(name, facts) in order until a visit returns false (for --results,
// which shows no image digest).
void read_each_file(const std::vector<Argument>& arguments, const Options& options, DriverContext& context,
                    const FileVisit& visit) {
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

// A file's name as the text report writes it: in ISO 8859-1 when the
// report's other texts are (latin1_names without --utf8) and every character
// of the name fits; else as given.
std::string shown_name(const std::string& name, bool latin1) {
    if (!latin1) return name;
    std::optional<std::string> narrow = utf8_to_latin1(name);
    return narrow ? std::move(*narrow) : name;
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
            const std::string shown = shown_name(file.name, latin1_names);
            StringSink text;
            text.write("\n*** ");
            text.write(shown);
            text.write(":\n");
            const FileFacts facts = read_named_file(file.name, file.folder_error, read_options, run, context);
            write_text_report(facts, shown, text, text_options);
            return TextOfFile{text.take(), facts.stopped()};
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
            if (csv) write_csv_row(record, file.name, facts);
            else write_json_record(record, file.name, facts);
            return RecordOfFile{record.take(), record_status(facts) == "reported" && !warned};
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
// ranked and written. Files left out do not change the exit status.
int run_board(const std::vector<Argument>& arguments, const Options& options, DriverContext& context) {
    const ReadOptions read_options{.forced_release = options.forced_version, .field = false};  // not ranked
    std::vector<BoardEntry> entries;
    if (!options.recursive) entries.reserve(options.files.size());
    read_in_order<BoardEntry>(
        arguments, options, context, true,
        [&](const FileToRead& file, RunContext& run) {
            return board_entry(read_named_file(file.name, file.folder_error, read_options, run, context), file.name);
        },
        [&](BoardEntry&& entry) {
            entries.push_back(std::move(entry));
            return true;
        });
    write_board(context.out, rank_board(std::move(entries), options.rules), board_form(options.mode));
    return finish(context, 0);
}

}  // namespace

FileFacts read_file_of_run(const std::string& name, int folder_error, const ReadOptions& options, RunContext& run,
                           DriverContext& context) {
    return read_named_file(name, folder_error, options, run, context);
}

int finish_run(DriverContext& context, int status) { return finish(context, status); }

int run_pitwise(const std::vector<Argument>& arguments, DriverContext& context) {
    const Options options = scan_options(arguments);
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
        const bool all = run_results(options, context.out, [&](const FileVisit& v) { read_each_file(arguments, options, context, v); });
        return finish(context, all ? 0 : kStatusNotAllReported);
    }
    if (options.season) return run_season(arguments, options, context);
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
