/*
 * Builds CSV text piece by piece: a text cell first goes through csv_text_cell, and its result
 * then to append_csv_field, so that an added apostrophe lies inside any quoting.
 */
#include "report/csv_text.hpp"

namespace pitwise {

std::string csv_text_cell(std::string_view utf8) {
    constexpr std::string_view kFormulaStarts = "=+-@\t\r";
    const bool defended = !utf8.empty() && kFormulaStarts.find(utf8.front()) != std::string_view::npos;
    // Filled with apostrophes: when defended, the copy starts at index 1 and leaves one in front,
    // so =A1 becomes '=A1.
    std::string cell(utf8.size() + (defended ? 1 : 0), '\'');
    utf8.copy(cell.data() + (defended ? 1 : 0), utf8.size());
    return cell;
}

void append_csv_field(std::string& out, std::string_view field) {
    if (field.find_first_of("\",\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out.push_back('"');
    for (const char c : field) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

std::string csv_header_row(std::span<const std::string_view> names) {
    std::string row = "\xEF\xBB\xBF";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) row.push_back(',');
        row += names[i];
    }
    row += "\r\n";
    return row;
}

}  // namespace pitwise
