// The board as CSV: one row per file, ranked laps first (track by track),
// then the files left out; a column per row of board/board_columns.hpp.
// RFC 4180, UTF-8 with a byte-order mark, CRLF, as the tool's other CSV.
#include <array>
#include <string>

#include "board/board_columns.hpp"
#include "board/board_forms.hpp"
#include "board/board_table.hpp"
#include "report/csv_text.hpp"

namespace pitwise {

void write_board_csv(OutputSink& out, const Board& board) {
    std::array<std::string_view, std::size(kBoardColumns)> names;
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = kBoardColumns[i].name_view();
    out.write(csv_header_row(names));
    std::string line;
    for_each_record(board, [&](const BoardEntry& entry, const RankedLap* ranked, const LeftOut* left_out) {
        const BoardRecord record{board, entry, ranked, left_out};
        line.clear();
        for (const BoardColumnRow& column : kBoardColumns) {
            if (&column != kBoardColumns) line.push_back(',');
            append_csv_field(line, board_csv_cell(column, record));
        }
        line += "\r\n";
        out.write(line);
    });
}

}  // namespace pitwise
