// The board as JSON Lines: one object per file, in the order of the CSV rows,
// with the CSV's columns (board/board_columns.hpp) as keys and null where a
// cell is empty.
#include <string>

#include "board/board_columns.hpp"
#include "board/board_forms.hpp"
#include "board/board_table.hpp"

namespace pitwise {

void write_board_json_lines(OutputSink& out, const Board& board) {
    std::string line;
    for_each_record(board, [&](const BoardEntry& entry, const RankedLap* ranked, const LeftOut* left_out) {
        const BoardRecord record{board, entry, ranked, left_out};
        line.clear();
        JsonBuilder json(line);
        json.begin_object();
        for (const BoardColumnRow& column : kBoardColumns) {
            json.key(column.name_view());
            board_json_value(json, column, record);
        }
        json.end_object();
        line.push_back('\n');
        out.write(line);
    });
}

}  // namespace pitwise
