// The board as the tables a person reads, one per track and one of the
// files left out, from which the text, Markdown, HTML and sections forms are
// written; their columns and cells are those of board/board_columns.hpp. Cells are UTF-8 with
// control characters shown as "?"; each form escapes them its own way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pitwise/board.hpp"
#include "pitwise/output_sink.hpp"

namespace pitwise {

struct BoardColumn {
    std::string_view heading;
    bool numeric = false;  // aligned to the right
};

struct DisplayTable {
    std::string title;
    std::vector<BoardColumn> columns;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> notes;  // lines under it: what its marks mean (kFastestLapNote, kAidsKey)
};

// The columns of kTrackColumns.
DisplayTable track_display(const Board& board, const TrackTable& track);
// The columns of kLeftOutColumns, the files in the order named.
DisplayTable left_out_display(const Board& board);

// Calls visit(entry, ranked, left_out) for every file, in the order of the
// records of the CSV and JSON Lines: the ranked laps track by track, then the
// files left out. One of ranked and left_out is null.
// True when the forms list the file left out (BoardLayout::left_out).
bool listed(const Board& board, const LeftOut& left_out);
// True when the entrants are not the drivers' names: the tables name them.
bool names_entrants(const BoardRules& rules);

template <class Visit>
void for_each_record(const Board& board, Visit visit) {
    for (const TrackTable& track : board.tracks) {
        for (const RankedLap& lap : track.laps) visit(board.entries.at(lap.entry), &lap, nullptr);
    }
    for (const LeftOut& left_out : board.left_out) {
        if (listed(board, left_out)) visit(board.entries.at(left_out.entry), nullptr, &left_out);
    }
}

// The line when no lap is ranked.
inline constexpr std::string_view kNothingRanked = "No hotlap is ranked.";
inline constexpr std::string_view kLeftOutTitle = "Left out";

// What a form that people read writes its own way; the order of its sections
// is the same in all of them (write_sections).
struct SectionForm {
    std::string_view between;                          // written between two sections
    std::string (*paragraph)(std::string_view text);   // a line of text (the rules, kNothingRanked), escaped
    void (*table)(OutputSink& out, const DisplayTable& table);
    // The board's title (BoardLayout::title) as the heading of the form;
    // null for a form that writes it elsewhere (HTML's <title> and <h1>).
    std::string (*title)(std::string_view text) = nullptr;
};

// The board's sections in their order: the title (when it has one), the
// rules, the line when no lap is ranked, a table per track, a check line per
// driver name from more than one folder, the table of the files left out
// (when it lists any), then the count of laps not listed and of hidden
// files passed over.
void write_sections(OutputSink& out, const Board& board, const SectionForm& form);

}  // namespace pitwise
