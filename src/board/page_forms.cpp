// The forms people read as pages of several parts (board/board_forms.hpp):
// each form's paragraph and heading with its own escapes, its table writer,
// and the board as text, Markdown and BBCode through them.
#include <string>

#include "board/board_forms.hpp"
#include "board/board_texts.hpp"

namespace pitwise {
namespace {

std::string text_paragraph(std::string_view text) { return joined({text, "\n"}); }
// Underlined, so that it stands out above the tables' titles.
std::string text_heading(std::string_view text) {
    return joined({text, "\n", std::string(text_width(text), '='), "\n"});
}

std::string markdown_paragraph(std::string_view text) { return joined({markdown_escaped(text), "\n"}); }
std::string markdown_heading(std::string_view text) { return joined({"# ", markdown_escaped(text), "\n"}); }

std::string html_paragraph(std::string_view text) { return joined({"<p>", html_escaped(text), "</p>\n"}); }
std::string html_heading(std::string_view text) { return joined({"<h1>", html_escaped(text), "</h1>\n"}); }

std::string bbcode_paragraph(std::string_view text) { return joined({bbcode_escaped(text), "\n"}); }
// In [b], as every heading of the BBCode forms.
std::string bbcode_heading(std::string_view text) { return joined({"[b]", bbcode_escaped(text), "[/b]\n"}); }

}  // namespace

// The board's title: the text's first line, a Markdown or BBCode heading;
// HTML writes it as the page's <title> and <h1>.
PageForm text_page_form() { return {{"\n", text_paragraph, write_text_table, text_paragraph}, text_heading}; }
PageForm markdown_page_form() { return {{"\n", markdown_paragraph, write_markdown_table, markdown_heading}, markdown_heading}; }
PageForm html_page_form() { return {{"", html_paragraph, write_html_table, nullptr}, html_heading}; }
PageForm bbcode_page_form() { return {{"\n", bbcode_paragraph, write_bbcode_table, bbcode_heading}, bbcode_heading}; }

void write_board_text(OutputSink& out, const Board& board) { write_sections(out, board, text_page_form().sections); }
void write_board_markdown(OutputSink& out, const Board& board) {
    write_sections(out, board, markdown_page_form().sections);
}
void write_board_bbcode(OutputSink& out, const Board& board) { write_sections(out, board, bbcode_page_form().sections); }

}  // namespace pitwise
