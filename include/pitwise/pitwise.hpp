// The reader of GP3 hotlaps and saved games, for programs that embed it:
// from a file's bytes (and an optional forced release) to the record of its
// facts, and from that record to the tool's text.
//
//   pitwise::RunContext context;                     // reuse it for every file
//   pitwise::FileFacts facts = pitwise::read_facts(bytes, "lap.gp3", {}, context);
//   pitwise::StringSink text;
//   pitwise::write_text_report(facts, text, {});
//
// Nothing here keeps state between calls but what the RunContext holds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "base/byte_view.hpp"
#include "base/output_sink.hpp"
#include "container/run_context.hpp"
#include "image/facts.hpp"

namespace pitwise {

struct ReadOptions {
    std::int32_t forced_release = 0;  // 0: detect each file's release; else as with -z
};

// The facts of a file from all of its bytes. `name` names the file in the
// refusal texts that quote it.
FileFacts read_facts(ByteView file_bytes, std::string_view name, const ReadOptions& options,
                     RunContext& context);

// The same from an open stream, read the way the tool reads a file on disk:
// its size, the header, and the body only when the header is accepted. The
// stream is not closed here.
FileFacts read_facts_from_stream(std::FILE* stream, std::string_view name, const ReadOptions& options,
                                 RunContext& context);

// The verdict on a file from its size and its first bytes alone (at least
// its 32-byte header, when it has one), before the rest is read: the facts
// of a file that is ignored or refused at that point (too short, not a GP3
// hotlap or saved game, too large), or nothing when the whole file must be
// read. Lets a caller refuse a huge file without loading it.
std::optional<FileFacts> verdict_before_body(ByteView head, std::uint64_t file_size, std::string_view name);

struct TextOptions {
    bool stored_text_utf8 = false;  // write the game's ISO 8859-1 texts as UTF-8
};

// What the tool prints for a file after its header line: the checksum
// warning, then the report or "*** <refusal>"; nothing for an ignored file.
// A report whose controller log runs past the image stops after the car
// summary; write_internal_error then gives the lines that close the run.
void write_text_report(const FileFacts& facts, OutputSink& out, const TextOptions& options);

// The internal-error message (its blank line first).
void write_internal_error(OutputSink& out, int code);

}  // namespace pitwise
