// The board's sections as one JSON array, for programs that lay the board
// out themselves (the web page): {"paragraph": text} for a line (the rules,
// or that nothing is ranked), and {"title", "left_out", "columns":
// [{"heading", "numeric"}], "rows": [[cell, ...]], "note"} for a table (the
// note under it, or null). The cells are the texts of the text, Markdown and
// HTML forms, in UTF-8.
#include <string>
#include <string_view>
#include <vector>

#include "board/board_forms.hpp"
#include "board/board_table.hpp"
#include "board/board_texts.hpp"
#include "report/json_text.hpp"

namespace pitwise {
namespace {

std::string paragraph(std::string_view text) {
    std::string out;
    JsonBuilder json(out);
    json.begin_object().key("paragraph").string(text).end_object();
    return out;
}

void table(OutputSink& out, const DisplayTable& table) {
    std::string text;
    JsonBuilder json(text);
    json.begin_object().key("title").string(table.title);
    json.key("left_out").boolean(table.title == kLeftOutTitle);
    json.key("columns").begin_array();
    for (const BoardColumn& column : table.columns) {
        json.begin_object().key("heading").string(column.heading).key("numeric").boolean(column.numeric).end_object();
    }
    json.end_array().key("rows").begin_array();
    for (const std::vector<std::string>& row : table.rows) {
        json.begin_array();
        for (const std::string& cell : row) json.string(cell);
        json.end_array();
    }
    json.end_array().key("note");
    std::string notes;  // one line each
    for (const std::string& note : table.notes) notes += (notes.empty() ? "" : "\n") + note;
    if (!notes.empty()) json.string(notes);
    else json.null();
    json.end_object();
    out.write(text);
}

}  // namespace

void write_board_sections_json(OutputSink& out, const Board& board) {
    out.write("[");
    write_sections(out, board, SectionForm{",", paragraph, table});
    out.write("]");
}

void write_track_list_json(OutputSink& out) {
    std::string names;
    JsonBuilder json(names);
    json.begin_array();
    for (std::int32_t index = 0; index < kTrackCount; ++index) json.string(track_text(index));
    json.end_array();
    out.write(names);
}

}  // namespace pitwise
