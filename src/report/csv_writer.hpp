// The facts of files as RFC 4180 CSV (UTF-8, CRLF line ends): a byte-order
// mark and a header row, then one row per file, every row of the same width.
#pragma once

#include <string_view>

#include "base/output_sink.hpp"
#include "image/facts.hpp"

namespace pitwise {

// The byte-order mark and the header row.
void write_csv_header(OutputSink& out);

// The row of one file. `file_name` is the name as given; bytes of it that are
// not UTF-8 are read as ISO 8859-1.
void write_csv_row(OutputSink& out, std::string_view file_name, const FileFacts& facts);

}  // namespace pitwise
