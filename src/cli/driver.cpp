#include "cli/driver.hpp"

#include <cerrno>
#include <cstring>

#include "base/tool_info.hpp"
#include "pitwise/pitwise.hpp"
#include "report/csv_writer.hpp"
#include "report/json_writer.hpp"

namespace pitwise {
namespace {

constexpr const char* kUsageLine = "Usage: Pitwise [-z<version>] <file> [<file> ...]\n";

constexpr const char* kOptionList =
    "Options:\n"
    "  -z<version>  read every file as this release: -z100 for 1.00, -z113 for 1.13\n"
    "  -h, -?       print the usage line and stop\n"
    "  -v<number>   accepted and ignored\n"
    "  --json       one JSON object per file (JSON Lines), nothing else\n"
    "  --csv        a CSV table: a header row, then one row per file\n"
    "  --utf8       the text report with the game's texts converted to UTF-8\n"
    "  --help       this list\n"
    "  --version    the banner line\n";

constexpr int kStatusInternalError = 1;
constexpr int kStatusNotAllReported = 2;

void write_banner(OutputSink& out) {
    print(out, "%.*s %.*s - reader of GP3 hotlaps and saved games\n", static_cast<int>(kToolName.size()),
          kToolName.data(), static_cast<int>(kToolVersion.size()), kToolVersion.data());
}

// The message with the file's name for its "%s" and then the system's text;
// the name is never read as a format.
std::string quote_name(std::string_view format, const std::string& name, const char* detail) {
    const std::size_t first = format.find("%s");
    const std::size_t second = format.find("%s", first + 2);
    std::string text(format.substr(0, first));
    text.append(name).append(format.substr(first + 2, second - first - 2)).append(detail);
    return text.append(format.substr(second + 2));
}

bool is_file_argument(const std::string& argument) { return argument.empty() || argument[0] != '-'; }

// One file from its name to its facts: opened by the system's layer, read by the container.
FileFacts read_named_file(const std::string& name, const ReadOptions& options, RunContext& run,
                          DriverContext& context) {
    errno = 0;
    std::FILE* stream = context.open_for_reading(name);
    if (stream == nullptr) {
        FileFacts facts;
        facts.status = FileStatus::refused;
        facts.refusal = quote_name("could not open file '%s': %s", name, std::strerror(errno != 0 ? errno : ENOENT));
        return facts;
    }
    FileFacts facts = read_facts_from_stream(stream, name, options, run);
    std::fclose(stream);
    return facts;
}

// True while standard output takes what is written; else says why on
// standard error.
bool output_holds(DriverContext& context) {
    if (!context.out.failed()) return true;
    std::string line = "pitwise: cannot write the report: %s";
    line.replace(line.find("%s"), 2, std::strerror(context.out.error_number()));
    context.print_error_line(line);
    return false;
}

int finish(DriverContext& context, int status) {
    context.out.flush();
    return output_holds(context) ? status : kStatusInternalError;
}

int run_text(const std::vector<std::string>& arguments, const Options& options, DriverContext& context) {
    RunContext run;
    const ReadOptions read_options{options.forced_version};
    const TextOptions text_options{options.utf8 || context.utf8_console};
    for (const std::string& argument : arguments) {
        if (!is_file_argument(argument)) continue;
        context.out.write("\n*** ");
        context.out.write(argument);
        context.out.write(":\n");
        const FileFacts facts = read_named_file(argument, read_options, run, context);
        write_text_report(facts, context.out, text_options);
        if (facts.status == FileStatus::reported && facts.end == ReportEnd::controller_log_past_image) {
            // The log runs past the image: the run ends here, as after any internal error.
            write_internal_error(context.out, 1);
            finish(context, kStatusInternalError);
            return kStatusInternalError;
        }
        if (!output_holds(context)) return kStatusInternalError;
    }
    return finish(context, 0);
}

int run_records(const std::vector<std::string>& arguments, const Options& options, DriverContext& context) {
    RunContext run;
    const ReadOptions read_options{options.forced_version};
    const bool csv = options.mode == OutputMode::csv;
    if (csv) write_csv_header(context.out);
    bool all_reported = true;
    for (const std::string& argument : arguments) {
        if (!is_file_argument(argument)) continue;
        const FileFacts facts = read_named_file(argument, read_options, run, context);
        all_reported = all_reported && record_status(facts) == "reported";
        if (csv) write_csv_row(context.out, argument, facts);
        else write_json_record(context.out, argument, facts);
        if (!output_holds(context)) return kStatusInternalError;
    }
    return finish(context, all_reported ? 0 : kStatusNotAllReported);
}

}  // namespace

int run_pitwise(const std::vector<std::string>& arguments, DriverContext& context) {
    const Options options = scan_options(arguments);
    if (options.help || options.usage || options.version || options.mode == OutputMode::text) {
        write_banner(context.out);
    }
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
    if (options.mode == OutputMode::text) return run_text(arguments, options, context);
    return run_records(arguments, options, context);
}

}  // namespace pitwise
