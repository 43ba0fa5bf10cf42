// The writers of the board's forms, one source each; write_board picks one.
#pragma once

#include <string>

#include "board/board_table.hpp"
#include "pitwise/board.hpp"
#include "pitwise/output_sink.hpp"

namespace pitwise {

void write_board_text(OutputSink& out, const Board& board);
void write_board_csv(OutputSink& out, const Board& board);
void write_board_json_lines(OutputSink& out, const Board& board);
void write_board_markdown(OutputSink& out, const Board& board);
void write_board_html(OutputSink& out, const Board& board);
void write_board_sections_json(OutputSink& out, const Board& board);
void write_board_bbcode(OutputSink& out, const Board& board);

// A table's heading row and rows aligned in columns, a line each (the text
// form's tables, and BBCode's inside [code]).
std::string aligned_rows(const DisplayTable& table);

}  // namespace pitwise
