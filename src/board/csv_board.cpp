// The board as CSV: one row per file, ranked laps first (track by track),
// then the files left out. RFC 4180, UTF-8 with a byte-order mark, CRLF, as
// the tool's other CSV.
#include <array>
#include <string>

#include "base/text_encoding.hpp"
#include "board/board_forms.hpp"
#include "board/board_table.hpp"
#include "board/board_texts.hpp"
#include "report/csv_text.hpp"
#include "report/fact_texts.hpp"
#include "report/time_text.hpp"

namespace pitwise {
namespace {

enum Column : std::size_t {
    file, track, position, driver, lap_time, lap_ms, gap_ms, split1_ms, split2_ms, aids, release,
    lap_from_fastest_lap, reason_code, reason, column_count
};

constexpr char kColumns[column_count][24] = {
    "file", "track", "position", "driver", "lap_time", "lap_ms", "gap_ms", "split1_ms", "split2_ms", "aids",
    "release", "lap_from_fastest_lap", "reason_code", "reason",
};

void append_row(std::string& out, const std::array<std::string, column_count>& cells) {
    for (std::size_t i = 0; i < column_count; ++i) {
        if (i > 0) out.push_back(',');
        append_csv_field(out, cells[i]);
    }
    out += "\r\n";
}

void write_row(OutputSink& out, const Board& board, const BoardEntry& entry, const RankedLap* ranked,
               const LeftOut* left_out) {
    std::array<std::string, column_count> cells;
    const auto time = [&cells](Column column, std::uint32_t raw) {
        if (is_time(raw)) cells[column] = std::to_string(raw);
    };
    cells[file] = csv_text_cell(file_text(entry.file));
    if (entry.reported) {
        cells[track] = csv_text_cell(track_text(entry.track_index));
        cells[release] = csv_text_cell(release_text(entry.release));
    }
    if (entry.driver) cells[driver] = csv_text_cell(latin1_to_utf8(*entry.driver));
    if (entry.lap_ms) {
        cells[lap_time] = csv_text_cell(lap_time_text(*entry.lap_ms).view());
        time(lap_ms, *entry.lap_ms);
        cells[lap_from_fastest_lap] = entry.lap_from_fastest_lap ? "true" : "false";
    }
    if (entry.splits) {
        time(split1_ms, entry.splits->split1);
        time(split2_ms, entry.splits->split2);
    }
    cells[aids] = csv_text_cell(aids_text(entry.aids_in_use));
    if (ranked) {
        cells[position] = std::to_string(ranked->position);
        cells[gap_ms] = std::to_string(ranked->gap_ms);
    }
    if (left_out) {
        cells[reason_code] = std::string(left_out_code(left_out->reason));
        cells[reason] = csv_text_cell(left_out_text(board, *left_out));
    }
    std::string line;
    append_row(line, cells);
    out.write(line);
}

}  // namespace

void write_board_csv(OutputSink& out, const Board& board) {
    out.write(csv_header_row(kColumns));
    for_each_record(board, [&](const BoardEntry& entry, const RankedLap* ranked, const LeftOut* left_out) {
        write_row(out, board, entry, ranked, left_out);
    });
}

}  // namespace pitwise
