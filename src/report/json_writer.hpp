// The facts of a file as one JSON Lines record (UTF-8), described by
// doc/pitwise.schema.json.
#pragma once

#include <string_view>

#include "base/output_sink.hpp"
#include "image/facts.hpp"

namespace pitwise {

// The status word of a file in the JSON and CSV records: "reported",
// "error", "ignored" or "stopped".
std::string_view record_status(const FileFacts& facts);

// The words the JSON and CSV records share. The record's message: the
// refusal of a refused file, a plain sentence for an ignored or a stopped
// one, empty for a reported one.
std::string_view record_message(const FileFacts& facts);

// Why a reported file's report ends before its end ("session_not_started",
// "player_car_not_found", "controller_log_past_image", "no_setup_stored"),
// or empty when it is whole.
std::string_view report_end_reason(const FileFacts& facts);

// One record: a JSON object on one line, then "\n". `file_name` is the name
// as given; bytes of it that are not UTF-8 are read as ISO 8859-1.
void write_json_record(OutputSink& out, std::string_view file_name, const FileFacts& facts);

}  // namespace pitwise
