// The board as BBCode, for the forums that take it rather than Markdown: a
// table's title in [b], the table aligned inside [code] as the text form
// aligns it. Forums read no tags inside [code] but its end, and a title's
// text could hold any tag: every "[" of a text is written as the fullwidth
// "［" (U+FF3B), which no forum reads as a tag.
#include <string>

#include "board/board_forms.hpp"
#include "board/board_table.hpp"
#include "board/board_texts.hpp"

namespace pitwise {
namespace {

constexpr std::string_view kOpenBracket = "\xEF\xBC\xBB";  // U+FF3B

std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '[') out += kOpenBracket;
        else out.push_back(c);
    }
    return out;
}

void write_table(OutputSink& out, const DisplayTable& table) {
    DisplayTable shown = table;
    for (auto& row : shown.rows) {
        for (std::string& cell : row) cell = escaped(cell);
    }
    std::string text = joined({"[b]", escaped(table.title), "[/b]\n[code]\n", aligned_table_lines(shown), "[/code]\n"});
    if (table.fastest_lap_note) text += joined({escaped(kFastestLapNote), "\n"});
    out.write(text);
}

std::string paragraph(std::string_view text) { return joined({escaped(text), "\n"}); }

std::string heading(std::string_view text) { return joined({"[size=150][b]", escaped(text), "[/b][/size]\n"}); }

}  // namespace

PageForm bbcode_page_form() { return {{"\n", paragraph, write_table}, heading}; }

void write_board_bbcode(OutputSink& out, const Board& board) { write_sections(out, board, bbcode_page_form().sections); }

}  // namespace pitwise
