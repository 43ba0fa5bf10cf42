/*
 * Writes a start, one piece per file and an end to the sink, all in one form picked from the
 * output mode. The caller's read_each drives the middle part by calling the visitor with each
 * file's facts.
 */
#include "cli/results_run.hpp"

#include "pitwise/writers.hpp"
#include "pitwise/results.hpp"

namespace pitwise {
namespace {

ResultsForm results_form(OutputMode mode) {
    switch (mode) {
        // Leaves the switch for the return below, which also serves a value outside the
        // enumeration.
        case OutputMode::text: break;
        case OutputMode::json: return ResultsForm::json_lines;
        case OutputMode::csv: return ResultsForm::csv;
        case OutputMode::markdown: return ResultsForm::markdown;
        case OutputMode::html: return ResultsForm::html;
        case OutputMode::bbcode: return ResultsForm::bbcode;
    }
    return ResultsForm::text;
}

}  // namespace

bool run_results(const Options& options, OutputSink& out, CallableRef<void(FileVisit)> read_each) {
    const ResultsForm form = results_form(options.mode);
    write_results_start(out, form, options.title);
    bool first = true;
    bool all_reported = true;
    read_each([&](const std::string& name, const FileFacts& facts) {
        // Once false it stays false, but the file is still written: only a failed output stops the
        // reading.
        all_reported = all_reported && record_status(facts) == "reported" && !(options.strict && facts.checksum_mismatch);
        write_results_file(out, form, name, facts, first);
        first = false;
        return !out.failed();
    });
    write_results_end(out, form);
    return all_reported;
}

}  // namespace pitwise
