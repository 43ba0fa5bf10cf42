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

}  // namespace

std::string markdown_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (kMarkup.find(c) != std::string_view::npos) out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

namespace {

void append_row(std::string& out, const std::vector<std::string>& cells) {
    out += '|';
    for (const std::string& cell : cells) {
        out += ' ';
        out += markdown_escaped(cell);
        out += " |";
    }
    out += '\n';
}

}  // namespace

void write_markdown_table(OutputSink& out, const DisplayTable& table) {
    std::string text = joined({"## ", markdown_escaped(table.title), "\n\n"});
    std::vector<std::string> headings;
    for (const BoardColumn& column : table.columns) headings.emplace_back(column.heading);
    append_row(text, headings);
    text += '|';
    for (const BoardColumn& column : table.columns) text += column.numeric ? " ---: |" : " :--- |";
    text += '\n';
    for (const auto& row : table.rows) append_row(text, row);
    if (table.fastest_lap_note) {
        text += '\n';
        text += markdown_escaped(kFastestLapNote);
        text += '\n';
    }
    out.write(text);
}

void write_board_markdown(OutputSink& out, const Board& board) {
    const auto paragraph = [](std::string_view text) { return joined({markdown_escaped(text), "\n"}); };
    write_sections(out, board, {"\n", paragraph, write_markdown_table});
}

}  // namespace pitwise
