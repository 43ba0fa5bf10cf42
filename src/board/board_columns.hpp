// The one description of the board's columns: a row per column of the CSV
// and key of the JSON Lines, in their order, with the heading it has in the
// tables a person reads (text, Markdown, HTML and the web page's sections)
// and how its cell is taken from a file's record. The CSV and JSON Lines
// write every row; the tables people read show the columns named in
// kTrackColumns and kLeftOutColumns. A new column is one row here, at the
// end (the CSV's columns are an interface), and its name in a table's list
// when people see it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/fixed_text.hpp"
#include "base/text_encoding.hpp"
#include "board/board_texts.hpp"
#include "pitwise/board.hpp"
#include "report/fact_texts.hpp"
#include "report/json_text.hpp"
#include "report/time_text.hpp"

namespace pitwise {

// One file's record on the board: ranked on a track, or left out (exactly
// one of `ranked` and `left_out` is set).
struct BoardRecord {
    const Board& board;
    const BoardEntry& entry;
    const RankedLap* ranked = nullptr;
    const LeftOut* left_out = nullptr;
};

// What a column holds. The kind fixes its JSON type and how each form shows it.
enum class BoardCellKind : std::uint8_t {
    text,     // UTF-8 text: a CSV text cell, a JSON string, shown with control characters as "?"
    word,     // one of a fixed set of words for programs ("not_best")
    lap_time, // a lap time as text, "M:SS.mmm"; shown with "*" when marked
    count,    // a whole number from 0
    time_ms,  // a stored time in milliseconds: null (empty) when it holds no time; shown "M:SS.mmm"
    gap_ms,   // milliseconds to the leader; shown "+0.063"
    flag,     // true or false
    aids,     // the aids in use: "F1 F2" in a cell, ["F1", "F2"] in JSON
};

// A column's value for one record. `set` false: JSON null, an empty cell.
struct BoardCell {
    bool set = false;
    std::string text;          // text, word
    std::uint32_t number = 0;  // count, time_ms, gap_ms, flag (0 or 1), aids (bit i: aid F(i+1))
    bool marked = false;       // lap_time: ranked from the file's fastest lap: shown with "*" (kFastestLapNote)
};

using BoardCellGetter = BoardCell (*)(const BoardRecord&);

struct BoardColumnRow {
    char name[24] = {};     // the CSV column and the JSON key
    char heading[12] = {};  // in the tables people read; empty for a column they do not show
    BoardCellKind kind = BoardCellKind::text;
    BoardCellGetter get = nullptr;

    constexpr std::string_view name_view() const { return fixed_text(name); }
    constexpr std::string_view heading_view() const { return fixed_text(heading); }
    constexpr bool numeric() const {  // aligned to the right where people read it
        return kind == BoardCellKind::lap_time || kind == BoardCellKind::count || kind == BoardCellKind::time_ms ||
               kind == BoardCellKind::gap_ms;
    }
};

// A fault in the table. Not constexpr: met while the table is read at
// compile time (the static_asserts below), it stops the build with the
// reason in its argument.
inline void board_column_fault(const char* /*reason*/) {}

constexpr BoardColumnRow board_column(std::string_view name, std::string_view heading, BoardCellKind kind,
                                      BoardCellGetter get) {
    BoardColumnRow row;
    if (name.size() >= sizeof row.name) board_column_fault("a name longer than BoardColumnRow::name holds");
    if (heading.size() >= sizeof row.heading) board_column_fault("a heading longer than BoardColumnRow::heading holds");
    for (std::size_t i = 0; i < name.size() && i + 1 < sizeof row.name; ++i) row.name[i] = name[i];
    for (std::size_t i = 0; i < heading.size() && i + 1 < sizeof row.heading; ++i) row.heading[i] = heading[i];
    row.kind = kind;
    row.get = get;
    return row;
}

namespace board_columns_detail {

using K = BoardCellKind;
using R = BoardRecord;

inline BoardCell text_cell(std::string text) { return BoardCell{true, std::move(text)}; }
inline BoardCell number_cell(std::uint32_t number) { return BoardCell{true, {}, number}; }
inline BoardCell time_cell(const std::optional<std::uint32_t>& raw) {
    return raw ? number_cell(*raw) : BoardCell{};
}
inline std::optional<std::uint32_t> split(const R& r, std::uint32_t Splits::*which) {
    return r.entry.splits ? std::optional((*r.entry.splits).*which) : std::nullopt;
}

// clang-format off
inline constexpr BoardColumnRow kBoardColumns[] = {
    board_column("file", "File", K::text, [](const R& r) { return text_cell(board_file_text(r.board, r.entry.file)); }),
    board_column("track", "", K::text, [](const R& r) {
        return r.entry.reported ? text_cell(track_text(r.entry.track_index)) : BoardCell{}; }),
    board_column("position", "Pos", K::count, [](const R& r) {
        return r.ranked ? number_cell(r.ranked->position) : BoardCell{}; }),
    board_column("driver", "Driver", K::text, [](const R& r) {
        return r.entry.driver ? text_cell(latin1_to_utf8(*r.entry.driver)) : BoardCell{}; }),
    board_column("lap_time", "Lap time", K::lap_time, [](const R& r) {
        if (!r.entry.lap_ms) return BoardCell{};
        BoardCell cell = text_cell(std::string(lap_time_text(*r.entry.lap_ms).view()));
        cell.marked = r.entry.lap_from_fastest_lap;
        return cell; }),
    board_column("lap_ms", "", K::time_ms, [](const R& r) { return time_cell(r.entry.lap_ms); }),
    board_column("gap_ms", "Gap", K::gap_ms, [](const R& r) {
        return r.ranked ? number_cell(r.ranked->gap_ms) : BoardCell{}; }),
    board_column("split1_ms", "Split 1", K::time_ms, [](const R& r) { return time_cell(split(r, &Splits::split1)); }),
    board_column("split2_ms", "Split 2", K::time_ms, [](const R& r) { return time_cell(split(r, &Splits::split2)); }),
    board_column("aids", "Aids", K::aids, [](const R& r) {
        return r.entry.aids_in_use ? number_cell(*r.entry.aids_in_use) : BoardCell{}; }),
    board_column("release", "Release", K::text, [](const R& r) {
        return r.entry.reported ? text_cell(release_text(r.entry.release)) : BoardCell{}; }),
    board_column("lap_from_fastest_lap", "", K::flag, [](const R& r) {
        return r.entry.lap_ms ? number_cell(r.entry.lap_from_fastest_lap ? 1 : 0) : BoardCell{}; }),
    board_column("reason_code", "", K::word, [](const R& r) {
        return r.left_out ? text_cell(std::string(left_out_code(r.left_out->reason))) : BoardCell{}; }),
    board_column("reason", "Reason", K::text, [](const R& r) {
        return r.left_out ? text_cell(left_out_text(r.board, *r.left_out)) : BoardCell{}; }),
    // Whose lap it is (BoardEntry::entrant): the driver's compared name without a list.
    board_column("entrant", "Entrant", K::text, [](const R& r) {
        return r.entry.entrant.empty() ? BoardCell{} : text_cell(r.entry.entrant); }),
};
// clang-format on

// The index of the column of `columns` named `name`; a name no row has
// stops the build.
template <std::size_t N>
constexpr std::size_t column_named(const BoardColumnRow (&columns)[N], std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (columns[i].name_view() == name) return i;
    }
    board_column_fault("a table names a column that its columns do not have");
    return 0;
}

// Every column of `columns` has a name of its own; else the build stops.
template <std::size_t N>
constexpr bool board_names_unique(const BoardColumnRow (&columns)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (columns[i].name_view().empty()) board_column_fault("a board column with no name");
        for (std::size_t j = i + 1; j < N; ++j) {
            if (columns[i].name_view() == columns[j].name_view()) {
                board_column_fault("two board columns with the same name");
            }
        }
    }
    return true;
}
static_assert(board_names_unique(kBoardColumns));

}  // namespace board_columns_detail

using board_columns_detail::board_names_unique;
using board_columns_detail::kBoardColumns;

// The indices into `columns` of the columns named, in that order; a name no
// row has, or a row with no heading, stops the build.
template <std::size_t N, std::size_t Count>
constexpr std::array<std::size_t, Count> board_columns_named(const BoardColumnRow (&columns)[N],
                                                             const std::string_view (&names)[Count]) {
    std::array<std::size_t, Count> shown{};
    for (std::size_t i = 0; i < Count; ++i) {
        shown[i] = board_columns_detail::column_named(columns, names[i]);
        if (columns[shown[i]].heading_view().empty()) board_column_fault("a shown column without a heading");
    }
    return shown;
}

// The columns of a track's table and of the table of the files left out, in
// the order people read them.
inline constexpr std::array kTrackColumns = board_columns_named(kBoardColumns,
    {"position", "driver", "lap_time", "gap_ms", "split1_ms", "split2_ms", "aids", "release", "file"});
// With entrants that are not the drivers' names (a list, or folders), a
// track's table names them beside the driver.
inline constexpr std::array kTrackEntrantColumns = board_columns_named(kBoardColumns,
    {"position", "entrant", "driver", "lap_time", "gap_ms", "split1_ms", "split2_ms", "aids", "release", "file"});
inline constexpr std::array kLeftOutColumns = board_columns_named(kBoardColumns, {"file", "entrant", "reason"});

// The cell of `column` for `record` in each form.
std::string board_csv_cell(const BoardColumnRow& column, const BoardRecord& record);
void board_json_value(JsonBuilder& json, const BoardColumnRow& column, const BoardRecord& record);
std::string board_shown_cell(const BoardColumnRow& column, const BoardRecord& record);

}  // namespace pitwise
