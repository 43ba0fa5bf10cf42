// The writers of the board's forms, one source each; write_board picks one.
#pragma once

#include "pitwise/board.hpp"
#include "pitwise/output_sink.hpp"

namespace pitwise {

void write_board_text(OutputSink& out, const Board& board);
void write_board_csv(OutputSink& out, const Board& board);
void write_board_json_lines(OutputSink& out, const Board& board);
void write_board_markdown(OutputSink& out, const Board& board);
void write_board_html(OutputSink& out, const Board& board);
void write_board_sections_json(OutputSink& out, const Board& board);

}  // namespace pitwise
