#include "cli/driver.hpp"

#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>

#include "base/print.hpp"
#include "base/system_error_text.hpp"
#include "base/text_encoding.hpp"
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

// Reads every file named, in order, and hands it to visit(name, facts)
// until a visit returns false (for --results, which shows no image digest).
void read_each_file(const std::vector<Argument>& arguments, const Options& options, DriverContext& context,
                    const FileVisit& visit) {
    RunContext run;
    const ReadOptions read_options{.forced_release = options.forced_version, .image_digest = false};  // not shown
    for_each_file(arguments, options, context, [&](const std::string& name, int folder_error) {
        return visit(name, read_named_file(name, folder_error, read_options, run, context));
    });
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

int run_text(const std::vector<Argument>& arguments, const Options& options, DriverContext& context) {
    RunContext run;
    const ReadOptions read_options{.forced_release = options.forced_version, .image_digest = false, .field = false};  // not shown
    TextOptions text_options;
    text_options.stored_text_utf8 = options.utf8 || context.utf8_output;
    text_options.visible_controls = context.terminal;
    const bool latin1_names = context.latin1_names && !text_options.stored_text_utf8;
    int status = 0;
    for_each_file(arguments, options, context, [&](const std::string& name, int folder_error) {
        // On a terminal a stranger's file name never reaches it raw.
        const std::string shown =
            context.terminal ? name_for_terminal(shown_name(name, latin1_names)) : shown_name(name, latin1_names);
        context.out.write("\n*** ");
        context.out.write(shown);
        context.out.write(":\n");
        const FileFacts facts = read_named_file(name, folder_error, read_options, run, context);
        write_text_report(facts, shown, context.out, text_options);
        if (facts.stopped()) {
            // The log runs past the image: the run ends here, as after any internal error.
            write_internal_error(context.out, 1);
            finish(context, kStatusInternalError);
            status = kStatusInternalError;
            return false;
        }
        if (output_holds(context)) return true;
        status = kStatusInternalError;
        return false;
    });
    return status != 0 ? status : finish(context, 0);
}

int run_records(const std::vector<Argument>& arguments, const Options& options, DriverContext& context) {
    RunContext run;
    const ReadOptions read_options{options.forced_version};
    const bool csv = options.mode == OutputMode::csv;
    if (csv) write_csv_header(context.out);
    bool all_reported = true;
    bool output_failed = false;
    for_each_file(arguments, options, context, [&](const std::string& name, int folder_error) {
        const FileFacts facts = read_named_file(name, folder_error, read_options, run, context);
        const bool warned = options.strict && facts.checksum_mismatch;
        all_reported = all_reported && record_status(facts) == "reported" && !warned;
        if (csv) write_csv_row(context.out, context.terminal ? name_for_terminal(name) : name, facts);
        else write_json_record(context.out, name, facts);
        output_failed = !output_holds(context);
        return !output_failed;
    });
    if (output_failed) return kStatusInternalError;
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
    bool named_missing = false;
    if (!options.recursive) reading.entries.reserve(options.files.size());
    for (const std::size_t index : options.files) {
        named_missing = read_board_name(arguments[index].text, options, reading, context) || named_missing;
    }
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
    if (options.board || options.results || options.mode != OutputMode::text) return;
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

bool read_board_name(const std::string& named, const Options& options, BoardReading& reading, DriverContext& context) {
    const ReadOptions read_options{.forced_release = options.forced_version, .field = false};  // not ranked
    bool named_missing = false;
    // The name below the folder named, for the entrants' folders.
    const auto relative = [&](const std::string& name) {
        if (name.size() <= named.size() || name.compare(0, named.size(), named) != 0) return name;
        const char next = name[named.size()];
        return name.substr(named.size() + (next == '/' || next == context.folders.separator ? 1 : 0));
    };
    visit_files(
        named, options.recursive, context.folders,
        [&](const std::string& name, int folder_error) {
            const FileFacts facts = read_named_file(name, folder_error, read_options, reading.run, context);
            BoardEntry entry = board_entry(facts, name, options.rules);
            entry.relative = relative(name);
            named_missing = named_missing || (name == named && entry.kind == EntryKind::unreadable &&
                                              facts.refusal() != nullptr &&
                                              facts.refusal()->kind == RefusalKind::cannot_open);
            reading.entries.push_back(std::move(entry));
            return true;
        },
        &reading.notes);
    for (const WalkNotes::Other& other : reading.notes.others) {
        BoardEntry entry = skipped_entry(other.path, other.what);
        entry.relative = relative(other.path);
        reading.entries.push_back(std::move(entry));
    }
    reading.notes.others.clear();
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
        const bool all = run_results(options, context.out, [&](const FileVisit& v) { read_each_file(arguments, options, context, v); });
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
