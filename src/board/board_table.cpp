#include "board/board_table.hpp"

#include "base/text_encoding.hpp"
#include "board/board_texts.hpp"
#include "report/fact_texts.hpp"
#include "report/time_text.hpp"

namespace pitwise {
namespace {

std::string split_text(const BoardEntry& entry, bool second) {
    if (!entry.splits) return {};
    return std::string(lap_time_text(second ? entry.splits->split2 : entry.splits->split1).view());
}

}  // namespace

DisplayTable track_display(const Board& board, const TrackTable& track) {
    DisplayTable table;
    table.title = shown_text(track_title(track.track_index));
    table.columns = {{"Pos", true},     {"Driver", false},  {"Lap time", true}, {"Gap", true},   {"Split 1", true},
                     {"Split 2", true}, {"Aids", false},    {"Release", false}, {"File", false}};
    for (const RankedLap& lap : track.laps) {
        const BoardEntry& entry = board.entries.at(lap.entry);
        table.fastest_lap_note = table.fastest_lap_note || entry.lap_from_fastest_lap;
        table.rows.push_back({std::to_string(lap.position), shown_text(latin1_to_utf8(entry.driver.value_or(""))),
                              lap_text(entry), gap_text(lap.gap_ms), split_text(entry, false),
                              split_text(entry, true), aids_text(entry.aids_in_use), release_text(entry.release),
                              shown_text(file_text(entry.file))});
    }
    return table;
}

DisplayTable left_out_display(const Board& board) {
    DisplayTable table;
    table.title = std::string(kLeftOutTitle);
    table.columns = {{"File", false}, {"Reason", false}};
    for (const LeftOut& left_out : board.left_out) {
        table.rows.push_back({shown_text(file_text(board.entries.at(left_out.entry).file)),
                              shown_text(left_out_text(board, left_out))});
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
