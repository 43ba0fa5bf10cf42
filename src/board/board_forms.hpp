// The writers of the board's forms, one source each; write_board picks one.
#pragma once

#include <string>
#include <string_view>

#include "board/board_table.hpp"
#include "pitwise/board.hpp"
#include "pitwise/output_sink.hpp"

namespace pitwise {

void write_board_text(OutputSink& out, const Board& board);
void write_board_csv(OutputSink& out, const Board& board);
void write_board_json_lines(OutputSink& out, const Board& board);
void write_board_markdown(OutputSink& out, const Board& board);
void write_board_html(OutputSink& out, const Board& board);
void write_board_bbcode(OutputSink& out, const Board& board);
void write_board_sections_json(OutputSink& out, const Board& board);

// A table's heading row and rows aligned in columns, a line each (the text
// form's tables, and BBCode's inside [code]).
std::string aligned_rows(const DisplayTable& table);

// One table (its title, headings and rows) in each form that people read,
// and the escapes of those forms: for the board's sections and for other
// tables written the same way (the field of a saved game).
void write_text_table(OutputSink& out, const DisplayTable& table);
std::string markdown_escaped(std::string_view text);
void write_markdown_table(OutputSink& out, const DisplayTable& table);
std::string html_escaped(std::string_view text);
void write_html_table(OutputSink& out, const DisplayTable& table);
// The page around HTML tables: its head and style, and `title` as its
// title and first heading; then its end.
void write_html_page_start(OutputSink& out, std::string_view title);
void write_html_page_end(OutputSink& out);
std::string bbcode_escaped(std::string_view text);
void write_bbcode_table(OutputSink& out, const DisplayTable& table);

// A form that people read: the board's sections as that form writes them
// (the board's writers use them), and a heading above a part, for a writer
// that puts tables and boards of its own on one page (the season's
// standings, with each round's board).
struct PageForm {
    SectionForm sections;
    std::string (*heading)(std::string_view text);  // the text escaped, as a heading of the form
};
PageForm text_page_form();
PageForm markdown_page_form();
PageForm html_page_form();  // inside write_html_page_start and write_html_page_end
PageForm bbcode_page_form();

}  // namespace pitwise
