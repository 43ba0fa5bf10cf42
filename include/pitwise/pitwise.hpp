// The reader of GP3 hotlaps and saved games, for programs that embed it:
// from a file's bytes (and an optional forced release) to the record of its
// facts, and from that record to the tool's text, JSON Lines and CSV.
//
//   pitwise::RunContext context;                     // reuse it for every file
//   pitwise::FileFacts facts = pitwise::read_facts(bytes, {}, context);
//   pitwise::StringSink text;
//   pitwise::write_text_report(facts, "lap.gp3", text, {});
//
// Nothing here keeps state between calls but what the RunContext holds, and
// no output depends on the C or C++ locale. Link the CMake target
// pitwise::reader (find_package(Pitwise)) or `pkg-config --libs pitwise`.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "pitwise/byte_view.hpp"
#include "pitwise/facts.hpp"
#include "pitwise/output_sink.hpp"
#include "pitwise/run_context.hpp"
#include "pitwise/version.hpp"
#include "pitwise/writers.hpp"

namespace pitwise {

struct ReadOptions {
    std::int32_t forced_release = 0;  // 0: detect each file's release; else as with -z (100, 113)
    // Whether to take the digest of the game image (FileFacts::image_digest,
    // a hash of the whole image); a caller that never shows it saves that pass.
    bool image_digest = true;
    // Whether to read a saved game's field (ReportFacts::field, all 22 cars);
    // a caller that never shows it saves those reads.
    bool field = true;
};

// The facts of a file from all of its bytes.
FileFacts read_facts(ByteView file_bytes, const ReadOptions& options, RunContext& context);

// The same from an open stream, read the way the tool reads a file on disk:
// its size, the header, and the body only when the header is accepted. The
// stream is not closed here.
FileFacts read_facts_from_stream(std::FILE* stream, const ReadOptions& options, RunContext& context);

// The verdict on a file from its size and its first bytes alone (at least
// its 32-byte header, when it has one), before the rest is read: the facts
// of a file that is ignored or refused at that point (too short, not a GP3
// hotlap or saved game, too large), or nothing when the whole file must be
// read. Lets a caller refuse a huge file without loading it.
std::optional<FileFacts> verdict_before_body(ByteView head, std::uint64_t file_size);

}  // namespace pitwise
