// The board as Markdown (CommonMark with the tables of GitHub Flavored
// Markdown), to paste into a forum post or a wiki page: a heading and a
// table per track, then the files left out. Every character of a name that
// Markdown could read as markup is escaped with a backslash, "|" included.
#include <algorithm>
#include <cctype>
#include <string>

#include "board/board_forms.hpp"
#include "board/board_table.hpp"
#include "board/board_texts.hpp"

namespace pitwise {
namespace {

// ASCII punctuation that starts emphasis, code, a link or an image, HTML,
// an entity, strike-through, math or superscript (in some forums), or ends
// a table cell. CommonMark lets any ASCII punctuation be escaped; these are
// the ones a cell needs escaped; and where a link could form, its ".",
// ":" or "@" (starts_link).
constexpr std::string_view kMarkup = "\\`*_{}[]<>|&~#!$^";

// Where GitHub-style Markdown would make a link of plain text: "www." (in any
// case), a scheme's "://" and an e-mail address's "@". Their "." , ":" and
// "@" are escaped, so that no name becomes a link.
bool starts_link(std::string_view text, std::size_t at) {
    const char c = text[at];
    if (c == '@') return true;
    if (c == ':') return text.substr(at + 1).starts_with("//");
    if (c != '.' || at < 3) return false;
    const std::string_view www = text.substr(at - 3, 3);
    const bool word_start = at == 3 || !std::isalnum(static_cast<unsigned char>(text[at - 4]));
    return word_start && std::all_of(www.begin(), www.end(), [](char w) { return w == 'w' || w == 'W'; });
}

}  // namespace

std::string markdown_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (kMarkup.find(c) != std::string_view::npos || starts_link(text, at)) out.push_back('\\');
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
    for (const std::string& note : table.notes) {
        text += '\n';
        text += markdown_escaped(note);
        text += '\n';
    }
    out.write(text);
}

}  // namespace pitwise
