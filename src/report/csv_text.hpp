// CSV cells as every CSV of the tool writes them (the records and the
// board): RFC 4180 quoting, and the usual defence against formula injection
// for text cells.
#pragma once

#include <string>
#include <string_view>

namespace pitwise {

// A text cell (a file name, a name stored in a file, any other text) that a
// spreadsheet would run as a formula, because it begins with '=', '+', '-',
// '@', a tab or a carriage return, gets a leading "'" so that it is shown
// instead. Numeric cells are never passed here.
std::string csv_text_cell(std::string_view utf8);

// Appends one field: one holding a quote, a comma, CR or LF is quoted, its
// quotes doubled; any other as it is.
void append_csv_field(std::string& out, std::string_view field);

}  // namespace pitwise
