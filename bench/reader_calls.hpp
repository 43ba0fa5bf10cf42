// The reader's entry points as the whole-path benchmark calls them, through
// the public header only.
//
// The header's interface changed: read_facts no longer takes the file's
// name, write_text_report does, and the facts hold their outcome as one of
// several records. These calls accept both forms, so that bench/ also builds
// in the tree of an older release and the whole path can be measured side by
// side with the same images (bench/side_by_side.sh).
#pragma once

#include <string_view>

#include "pitwise/pitwise.hpp"

namespace pitwise::bench {

inline constexpr std::string_view kBenchFileName = "bench.gp3";

template <typename Context>
FileFacts read_file_facts(ByteView bytes, Context& context) {
    if constexpr (requires { read_facts(bytes, ReadOptions{}, context); }) {
        return read_facts(bytes, ReadOptions{}, context);
    } else {
        return read_facts(bytes, kBenchFileName, ReadOptions{}, context);
    }
}

template <typename Facts>
void write_text(const Facts& facts, OutputSink& out) {
    if constexpr (requires { write_text_report(facts, kBenchFileName, out, {}); }) {
        write_text_report(facts, kBenchFileName, out, {});
    } else {
        write_text_report(facts, out, {});
    }
}

// A report that went to its end, with no checksum mismatch.
template <typename Facts>
bool is_whole_report(const Facts& facts) {
    if constexpr (requires { facts.report(); }) {
        const auto* report = facts.report();
        return report != nullptr && report->end == ReportEnd::complete && !facts.checksum_mismatch;
    } else {
        return facts.status == decltype(facts.status)::reported && facts.end == ReportEnd::complete &&
               !facts.checksum_mismatch;
    }
}

}  // namespace pitwise::bench
