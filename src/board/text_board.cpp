// The board as plain text: aligned tables, a title line above each, a blank
// line between them.
#include <algorithm>
#include <string>
#include <vector>

#include "board/board_forms.hpp"
#include "board/board_table.hpp"
#include "board/board_texts.hpp"

namespace pitwise {
namespace {

constexpr std::string_view kColumnGap = "  ";

void append_line(std::string& out, const std::vector<std::string_view>& cells, const DisplayTable& table,
                 const std::vector<std::size_t>& widths) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += kColumnGap;
        const std::size_t padding = widths[i] - text_width(cells[i]);
        if (table.columns[i].numeric) line.append(padding, ' ');
        line += cells[i];
        if (!table.columns[i].numeric && i + 1 < cells.size()) line.append(padding, ' ');
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
}

// A column of numbers some of which end with the "*" of a fastest lap: the
// others get a blank in its place, so that the digits stay aligned and the
// mark hangs after them.
void hang_marks(std::vector<std::string>& headings, std::vector<std::vector<std::string>>& rows, std::size_t column) {
    const auto marked = [](const std::string& cell) { return !cell.empty() && cell.back() == '*'; };
    if (std::none_of(rows.begin(), rows.end(), [&](const auto& row) { return marked(row[column]); })) return;
    headings[column] += ' ';
    for (auto& row : rows) {
        if (!marked(row[column])) row[column] += ' ';
    }
}

}  // namespace

std::string aligned_rows(const DisplayTable& table) {
    std::vector<std::string> headings;
    for (const BoardColumn& column : table.columns) headings.emplace_back(column.heading);
    std::vector<std::vector<std::string>> rows = table.rows;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (table.columns[i].numeric) hang_marks(headings, rows, i);
    }
    std::vector<std::size_t> widths;
    for (const std::string& heading : headings) widths.push_back(text_width(heading));
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], text_width(row[i]));
    }
    const auto line = [&](const std::vector<std::string>& cells) {
        return std::vector<std::string_view>(cells.begin(), cells.end());
    };
    std::string text;
    append_line(text, line(headings), table, widths);
    for (const auto& row : rows) append_line(text, line(row), table, widths);
    return text;
}

void write_text_table(OutputSink& out, const DisplayTable& table) {
    std::string text = joined({table.title, "\n"});
    text += aligned_rows(table);
    for (const std::string& note : table.notes) text += joined({note, "\n"});
    out.write(text);
}

}  // namespace pitwise
