// The board as BBCode, for the forums that take it rather than Markdown:
// each title in [b], each table aligned in columns inside [code], which
// keeps a fixed-width font. Outside [code] texts are escaped as every BBCode
// of the tool escapes them (bbcode_escaped); inside it no tag is read but
// its end, and an escape would show, so a square bracket of a cell is shown
// as a round one.
#include <string>

#include "board/board_forms.hpp"
#include "board/board_table.hpp"
#include "board/board_texts.hpp"

namespace pitwise {
namespace {

std::string without_tags(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '[') c = '(';
        else if (c == ']') c = ')';
    }
    return out;
}

void write_table(OutputSink& out, const DisplayTable& table) {
    DisplayTable shown = table;
    for (auto& row : shown.rows) {
        for (std::string& cell : row) cell = without_tags(cell);
    }
    std::string text = joined({"[b]", bbcode_escaped(table.title), "[/b]\n[code]\n", aligned_rows(shown), "[/code]\n"});
    for (const std::string& note : table.notes) text += joined({bbcode_escaped(note), "\n"});
    out.write(text);
}

}  // namespace

void write_board_bbcode(OutputSink& out, const Board& board) {
    const auto paragraph = [](std::string_view text) { return joined({bbcode_escaped(text), "\n"}); };
    const auto title = [](std::string_view text) { return joined({"[b]", bbcode_escaped(text), "[/b]\n"}); };
    write_sections(out, board, {"\n", paragraph, write_table, title});
}

}  // namespace pitwise
