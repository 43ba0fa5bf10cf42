// CSV as every CSV of the tool writes it (the records and the board): the
// header row with its byte-order mark, RFC 4180 quoting, and the usual
// defence against formula injection for text cells.
#pragma once

#include <array>
#include <cstddef>
#include <span>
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

// The header row: the UTF-8 byte-order mark (spreadsheets then read UTF-8),
// the column names separated by commas, CRLF. The names are plain words and
// are written as they are.
std::string csv_header_row(std::span<const std::string_view> names);
// The same for a list of names held as fixed-width character arrays.
template <std::size_t Count, std::size_t Width>
std::string csv_header_row(const char (&names)[Count][Width]) {
    std::array<std::string_view, Count> views;
    for (std::size_t i = 0; i < Count; ++i) views[i] = names[i];
    return csv_header_row(std::span<const std::string_view>(views));
}

}  // namespace pitwise
