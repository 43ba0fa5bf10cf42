/*
 * Passes a board to the writer of the form asked for. The switch has no default and each case
 * returns at once, so a value that matches no case writes nothing.
 */
#include "board/board_forms.hpp"

namespace pitwise {

void write_board(OutputSink& out, const Board& board, BoardForm form) {
    switch (form) {
        case BoardForm::text: write_board_text(out, board); return;
        case BoardForm::csv: write_board_csv(out, board); return;
        case BoardForm::json_lines: write_board_json_lines(out, board); return;
        case BoardForm::markdown: write_board_markdown(out, board); return;
        case BoardForm::html: write_board_html(out, board); return;
        case BoardForm::bbcode: write_board_bbcode(out, board); return;
        case BoardForm::sections_json: write_board_sections_json(out, board); return;
    }
}

}  // namespace pitwise
