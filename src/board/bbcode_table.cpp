// A table as BBCode, to paste into a forum post: its title in bold, then
// [table] with a [tr] per row. BBCode has no escape character, so an "["
// in a text is followed by an empty [b][/b]: no tag can start there, and
// the text shows as it is.
#include <string>

#include "board/board_forms.hpp"
#include "board/board_texts.hpp"

namespace pitwise {
namespace {

void append_row(std::string& out, std::string_view tag, const std::vector<std::string>& cells) {
    out += "[tr]";
    for (const std::string& cell : cells) out += joined({"[", tag, "]", bbcode_escaped(cell), "[/", tag, "]"});
    out += "[/tr]\n";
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
    std::string text = joined({"[b]", bbcode_escaped(table.title), "[/b]\n[table]\n"});
    std::vector<std::string> headings;
    for (const BoardColumn& column : table.columns) headings.emplace_back(column.heading);
    append_row(text, "th", headings);
    for (const auto& row : table.rows) append_row(text, "td", row);
    text += "[/table]\n";
    if (table.fastest_lap_note) text += joined({bbcode_escaped(kFastestLapNote), "\n"});
    out.write(text);
}

}  // namespace pitwise
