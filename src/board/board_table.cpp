#include "board/board_table.hpp"

#include <array>

#include "board/board_columns.hpp"
#include "board/board_texts.hpp"

namespace pitwise {
namespace {

template <std::size_t Count>
DisplayTable display(std::string title, const std::array<std::size_t, Count>& columns) {
    DisplayTable table;
    table.title = std::move(title);
    for (const std::size_t column : columns) {
        table.columns.push_back({kBoardColumns[column].heading_view(), kBoardColumns[column].numeric()});
    }
    return table;
}

template <std::size_t Count>
std::vector<std::string> shown_row(const std::array<std::size_t, Count>& columns, const BoardRecord& record) {
    std::vector<std::string> row;
    row.reserve(Count);
    for (const std::size_t column : columns) row.push_back(board_shown_cell(kBoardColumns[column], record));
    return row;
}

}  // namespace

DisplayTable track_display(const Board& board, const TrackTable& track) {
    DisplayTable table = display(shown_text(track_title(track.track_index)), kTrackColumns);
    for (const RankedLap& lap : track.laps) {
        const BoardEntry& entry = board.entries.at(lap.entry);
        table.fastest_lap_note = table.fastest_lap_note || entry.lap_from_fastest_lap;
        table.rows.push_back(shown_row(kTrackColumns, BoardRecord{board, entry, &lap, nullptr}));
    }
    return table;
}

DisplayTable left_out_display(const Board& board) {
    DisplayTable table = display(std::string(kLeftOutTitle), kLeftOutColumns);
    for (const LeftOut& left_out : board.left_out) {
        table.rows.push_back(shown_row(kLeftOutColumns, BoardRecord{board, board.entries.at(left_out.entry), nullptr, &left_out}));
    }
    return table;
}

void write_sections(OutputSink& out, const Board& board, const SectionForm& form) {
    bool first = true;
    const auto next_section = [&] {
        if (!first) out.write(form.between);
        first = false;
    };
    if (const std::string rules = rules_text(board.rules); !rules.empty()) {
        next_section();
        out.write(form.paragraph(rules));
    }
    if (board.tracks.empty()) {
        next_section();
        out.write(form.paragraph(kNothingRanked));
    }
    for (const TrackTable& track : board.tracks) {
        next_section();
        form.table(out, track_display(board, track));
    }
    if (!board.left_out.empty()) {
        next_section();
        form.table(out, left_out_display(board));
    }
}

}  // namespace pitwise
