// The board as Markdown (CommonMark with the tables of GitHub Flavored
// Markdown), to paste into a forum post or a wiki page: a heading and a
// table per track, then the files left out. Every character of a name that
// Markdown could read as markup is escaped with a backslash, "|" included.
#include <string>

#include "board/board_forms.hpp"
#include "board/board_table.hpp"
#include "board/board_texts.hpp"

namespace pitwise {
namespace {

// ASCII punctuation that starts emphasis, code, a link or an image, HTML,
// an entity, strike-through, math or superscript (in some forums), or ends
// a table cell. CommonMark lets any ASCII punctuation be escaped; these are
// the ones a cell needs escaped.
constexpr std::string_view kMarkup = "\\`*_{}[]<>|&~#!$^";

std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (kMarkup.find(c) != std::string_view::npos) out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

void append_row(std::string& out, const std::vector<std::string>& cells) {
    out += '|';
    for (const std::string& cell : cells) {
        out += ' ';
        out += escaped(cell);
        out += " |";
    }
    out += '\n';
}

void write_table(OutputSink& out, const DisplayTable& table) {
    std::string text = joined({"## ", escaped(table.title), "\n\n"});
    std::vector<std::string> headings;
    for (const BoardColumn& column : table.columns) headings.emplace_back(column.heading);
    append_row(text, headings);
    text += '|';
    for (const BoardColumn& column : table.columns) text += column.numeric ? " ---: |" : " :--- |";
    text += '\n';
    for (const auto& row : table.rows) append_row(text, row);
    if (table.fastest_lap_note) {
        text += '\n';
        text += escaped(kFastestLapNote);
        text += '\n';
    }
    out.write(text);
}

std::string paragraph(std::string_view text) { return joined({escaped(text), "\n"}); }

std::string heading(std::string_view text) { return joined({"# ", escaped(text), "\n"}); }

}  // namespace

PageForm markdown_page_form() { return {{"\n", paragraph, write_table}, heading}; }

void write_board_markdown(OutputSink& out, const Board& board) {
    write_sections(out, board, markdown_page_form().sections);
}

}  // namespace pitwise
