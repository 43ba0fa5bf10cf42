/*
 * Turns a ranked board into titled tables of finished text cells and drives the forms that people
 * read. For each table one array of column indices picks both the headings and the cells, so the
 * two stay lined up. write_sections fixes which parts appear and in what order, and leaves
 * spelling and escaping to the functions of the SectionForm it is given. What happens to a
 * left-out file is decided in listed, which the left-out table shares with for_each_record, while
 * closing_lines counts the laps that the table skips.
 */
#include "board/board_table.hpp"

#include <array>

#include "board/board_columns.hpp"
#include "board/board_texts.hpp"

namespace pitwise {
namespace {

// Starts a table with its title and headings and no rows. `columns` holds indices into
// kBoardColumns, and each heading is kept as a view, so the text it points to must outlive the
// table.
template <std::size_t Count>
DisplayTable display(std::string title, const std::array<std::size_t, Count>& columns) {
    DisplayTable table;
    table.title = std::move(title);
    for (const std::size_t column : columns) {
        table.columns.push_back({kBoardColumns[column].heading_view(), kBoardColumns[column].numeric()});
    }
    return table;
}

// One row of cells. It must be given the same `columns` array as display, since cells are matched
// to headings by position alone.
template <std::size_t Count>
std::vector<std::string> shown_row(const std::array<std::size_t, Count>& columns, const BoardRecord& record) {
    std::vector<std::string> row;
    row.reserve(Count);
    for (const std::size_t column : columns) row.push_back(board_shown_cell(kBoardColumns[column], record));
    return row;
}

}  // namespace

namespace {

// The note on "*" is added only when at least one ranked lap of this track carries the mark, while
// the key to the aids is added to every track table.
template <std::size_t Count>
DisplayTable track_table(const Board& board, const TrackTable& track, const std::array<std::size_t, Count>& columns) {
    DisplayTable table = display(shown_text(track_title(track.track_index)), columns);
    bool fastest_lap = false;
    for (const RankedLap& lap : track.laps) {
        // at() throws on an index outside the entries instead of reading past their end.
        const BoardEntry& entry = board.entries.at(lap.entry);
        fastest_lap = fastest_lap || entry.lap_from_fastest_lap;
        table.rows.push_back(shown_row(columns, BoardRecord{board, entry, &lap, nullptr}));
    }
    if (fastest_lap) table.notes.emplace_back(kFastestLapNote);
    table.notes.emplace_back(kAidsKey);
    return table;
}

}  // namespace

bool names_entrants(const BoardRules& rules) { return rules.entrants || rules.entrant_by == EntrantBy::folder; }

// With `problems`, a lap that is merely not its driver's best is hidden and every other reason is
// listed. The return after the switch covers a value outside the enumerators.
bool listed(const Board& board, const LeftOut& left_out) {
    switch (board.layout.left_out) {
        case LeftOutList::all: return true;
        case LeftOutList::problems: return left_out.reason != LeftOutReason::not_best;
        case LeftOutList::none: return false;
    }
    return true;
}

// The column array's length is a template argument, so the choice is made between two calls and
// not by picking an array first.
DisplayTable track_display(const Board& board, const TrackTable& track) {
    if (names_entrants(board.rules)) return track_table(board, track, kTrackEntrantColumns);
    return track_table(board, track, kTrackColumns);
}

// The table comes back without rows when nothing is listed, and write_sections then drops the
// whole section, title included.
DisplayTable left_out_display(const Board& board) {
    DisplayTable table = display(std::string(kLeftOutTitle), kLeftOutColumns);
    for (const LeftOut& left_out : board.left_out) {
        if (!listed(board, left_out)) continue;
        table.rows.push_back(shown_row(kLeftOutColumns, BoardRecord{board, board.entries.at(left_out.entry), nullptr, &left_out}));
    }
    return table;
}

namespace {

// The lines under the tables: names from two folders, the laps not listed, the files passed over.
std::vector<std::string> check_lines(const Board& board) {
    std::vector<std::string> lines;
    for (const NameCheck& check : board.name_checks) {
        std::string folders;
        // The folders are joined with ", ", so "red" and "blue" give "red, blue". Each passes
        // through file_text because a folder's name may hold bytes that are not UTF-8.
        for (const std::string& folder : check.folders) folders += (folders.empty() ? "" : ", ") + file_text(folder);
        lines.push_back(filled("Check: the driver name %s comes from more than one folder (%s): "
                               "give each sender's folder a row of its own in --entrants, or use --entrant-by folder",
                               {check.name, folders}));
    }
    return lines;
}

std::vector<std::string> closing_lines(const Board& board) {
    std::vector<std::string> lines;
    // Only `problems` needs this count: with `all` these laps are rows of the table already, and
    // with `none` nothing is said of them.
    if (board.layout.left_out == LeftOutList::problems) {
        std::size_t not_best = 0;
        for (const LeftOut& left_out : board.left_out) not_best += left_out.reason == LeftOutReason::not_best ? 1 : 0;
        if (not_best > 0) {
            lines.push_back(filled(not_best == 1 ? "%s more lap is left out as not its driver's best"
                                                 : "%s more laps are left out as not their driver's best",
                                   {std::to_string(not_best)}));
        }
    }
    if (board.layout.passed_over > 0) {
        lines.push_back(filled(board.layout.passed_over == 1
                                   ? "%s hidden file or folder passed over (a name beginning with . or __MACOSX)"
                                   : "%s hidden files and folders passed over (names beginning with . or __MACOSX)",
                               {std::to_string(board.layout.passed_over)}));
    }
    return lines;
}

}  // namespace

void write_sections(OutputSink& out, const Board& board, const SectionForm& form) {
    bool first = true;
    // Writes the separator before each section but the first. Optional sections call it only once
    // they are known to appear, so a skipped one leaves no stray separator.
    const auto next_section = [&] {
        if (!first) out.write(form.between);
        first = false;
    };
    // A form without a title function writes the title elsewhere, so it is passed over here even
    // when the board has one.
    if (!board.layout.title.empty() && form.title != nullptr) {
        next_section();
        out.write(form.title(shown_text(board.layout.title)));
    }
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
    for (const std::string& line : check_lines(board)) {
        next_section();
        // The line holds a driver's name and folder names, so control characters are replaced here
        // before the form escapes it. The closing lines hold only fixed text and counts.
        out.write(form.paragraph(shown_text(line)));
    }
    if (const DisplayTable left_out = left_out_display(board); !left_out.rows.empty()) {
        next_section();
        form.table(out, left_out);
    }
    for (const std::string& line : closing_lines(board)) {
        next_section();
        out.write(form.paragraph(line));
    }
}

}  // namespace pitwise
