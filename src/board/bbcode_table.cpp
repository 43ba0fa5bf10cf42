// A table as BBCode, to paste into a forum post: its title in bold, then its
// heading row and rows aligned in columns inside [code], which keeps a
// fixed-width font in every forum. BBCode has no escape character, so
// outside [code] an "[" in a text is followed by an empty [b][/b]: no tag
// can start there, and the text shows as it is. Inside [code] no tag is read
// but its end, and an escape would show, so a square bracket of a cell or a
// heading is shown as a round one.
#include <string>

#include "board/board_forms.hpp"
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

}  // namespace

std::string bbcode_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        out.push_back(c);
        if (c == '[') out += "[b][/b]";
    }
    return out;
}

void write_bbcode_table(OutputSink& out, const DisplayTable& table) {
    std::vector<std::string> headings;
    for (const BoardColumn& column : table.columns) headings.push_back(without_tags(column.heading));
    DisplayTable shown;
    for (std::size_t i = 0; i < table.columns.size(); ++i) shown.columns.push_back({headings[i], table.columns[i].numeric});
    shown.rows = table.rows;
    for (auto& row : shown.rows) {
        for (std::string& cell : row) cell = without_tags(cell);
    }
    std::string text = joined({"[b]", bbcode_escaped(table.title), "[/b]\n[code]\n", aligned_rows(shown), "[/code]\n"});
    for (const std::string& note : table.notes) text += joined({bbcode_escaped(note), "\n"});
    out.write(text);
}

}  // namespace pitwise
