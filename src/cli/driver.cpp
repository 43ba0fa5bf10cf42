#include "cli/driver.hpp"

#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>

#include "base/print.hpp"
#include "base/system_error_text.hpp"
#include "base/text_encoding.hpp"
#include "cli/results_run.hpp"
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
        const std::string shown = shown_name(name, latin1_names);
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
        if (csv) write_csv_row(context.out, name, facts);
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
        case OutputMode::bbcode: break;
    }
    return BoardForm::text;
}

// Every file is read first, and only its board entry kept; then the board is
// ranked and written. Files left out do not change the exit status.
int run_board(const std::vector<Argument>& arguments, const Options& options, DriverContext& context) {
    RunContext run;
    const ReadOptions read_options{.forced_release = options.forced_version, .field = false};  // not ranked
    std::vector<BoardEntry> entries;
    if (!options.recursive) entries.reserve(options.files.size());
    for_each_file(arguments, options, context, [&](const std::string& name, int folder_error) {
        entries.push_back(board_entry(read_named_file(name, folder_error, read_options, run, context), name));
        return true;
    });
    write_board(context.out, rank_board(std::move(entries), options.rules), board_form(options.mode));
    return finish(context, 0);
}

}  // namespace

int run_pitwise(const std::vector<Argument>& arguments, DriverContext& context) {
    const Options options = scan_options(arguments);
    if (!options.error.empty()) {
        context.print_error_line(options.error);
        context.print_error_line(std::string(kUsageLine, sizeof kUsageLine - 2));  // without its line end
        return kStatusCommandLineError;
    }
    const bool text_report = options.mode == OutputMode::text && !options.board && !options.results;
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
