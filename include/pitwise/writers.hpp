// The writers of a facts record: the tool's text report, JSON Lines and CSV.
// Each takes the record and the file's name as it was given (bytes of a name
// that are not UTF-8 are read as ISO 8859-1 in the JSON and CSV) and writes
// to a sink; none reads the file again.
#pragma once

#include <string_view>

#include "pitwise/facts.hpp"
#include "pitwise/output_sink.hpp"

namespace pitwise {

struct TextOptions {
    bool stored_text_utf8 = false;  // write the game's ISO 8859-1 texts as UTF-8
    // Show the control characters of the game's texts (C0, DEL and C1) as
    // '?', as ls does on a terminal, instead of sending them on raw.
    bool visible_controls = false;
};

// What the tool prints for a file after its header line: the checksum
// warning, then the report or "*** <refusal>"; nothing for an ignored file.
// A report whose controller log runs past the image stops after the car
// summary (FileFacts::stopped()), where the tool ends its run with its
// internal-error message.
void write_text_report(const FileFacts& facts, std::string_view name, OutputSink& out, const TextOptions& options);

// One JSON Lines record: a JSON object on one line, then "\n"
// (doc/pitwise.schema.json describes it).
void write_json_record(OutputSink& out, std::string_view name, const FileFacts& facts);

// The CSV table (RFC 4180, UTF-8, CRLF line ends): the byte-order mark and
// the header row, then one row per file, every row of the same width.
void write_csv_header(OutputSink& out);
void write_csv_row(OutputSink& out, std::string_view name, const FileFacts& facts);

// The status word of a file in the records: "reported", "error", "ignored"
// or "stopped".
std::string_view record_status(const FileFacts& facts);

// The code word of a refusal's kind, the enumerator's name: "cannot_open",
// "cannot_read", "too_large", "corrupt_packed_data", "not_gp3_data",
// "not_hotlap_or_saved_game" or "truncated". A program words its own
// message for each by it, as the web page does.
std::string_view refusal_code(RefusalKind kind);

}  // namespace pitwise
