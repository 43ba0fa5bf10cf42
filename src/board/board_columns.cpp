/*
 * Turns one column of one record into a CSV cell, a JSON value or the text a person reads. Each
 * function calls the column's getter once, answers an unset cell with an empty string or null, and
 * then chooses the form by the column's kind, not its name. A new BoardCellKind therefore needs a
 * case in all three switches.
 */
#include "board/board_columns.hpp"

#include "image/name_tables.hpp"
#include "report/csv_text.hpp"

namespace pitwise {

std::string board_csv_cell(const BoardColumnRow& column, const BoardRecord& record) {
    const BoardCell cell = column.get(record);
    if (!cell.set) return {};
    switch (column.kind) {
        case BoardCellKind::text:  // on a terminal, control characters are shown as "?" here too
            return csv_text_cell(record.board.layout.visible_controls ? shown_text(cell.text) : cell.text);
        case BoardCellKind::word:
        case BoardCellKind::lap_time: return csv_text_cell(cell.text);
        // A set cell can still hold a number that is no time; it is left empty here, whereas
        // counts and gaps are written whatever their value.
        case BoardCellKind::time_ms: return is_time(cell.number) ? std::to_string(cell.number) : std::string();
        case BoardCellKind::count:
        case BoardCellKind::gap_ms: return std::to_string(cell.number);
        case BoardCellKind::flag: return cell.number != 0 ? "true" : "false";
        case BoardCellKind::aids: return csv_text_cell(aids_text(static_cast<std::uint8_t>(cell.number)));
    }
    return {};
}

void board_json_value(JsonBuilder& json, const BoardColumnRow& column, const BoardRecord& record) {
    const BoardCell cell = column.get(record);
    if (!cell.set) {
        json.null();
        return;
    }
    switch (column.kind) {
        case BoardCellKind::text:
        case BoardCellKind::word:
        case BoardCellKind::lap_time: json.string(cell.text); return;
        case BoardCellKind::time_ms:
            if (is_time(cell.number)) json.integer(cell.number);
            else json.null();
            return;
        case BoardCellKind::count:
        case BoardCellKind::gap_ms: json.integer(cell.number); return;
        case BoardCellKind::flag: json.boolean(cell.number != 0); return;
        case BoardCellKind::aids:
            json.begin_array();
            for (std::size_t i = 0; i < kAidNames.size(); ++i) {
                // Bit i becomes "F" and the digit i + 1, so 3 gives F1 and F2. No bits set gives
                // an empty array, which differs from the null of an unset cell. The single digit
                // holds for up to nine aids.
                if ((cell.number & (1u << i)) != 0) json.string(std::string("F") + static_cast<char>('1' + i));
            }
            json.end_array();
            return;
    }
}

std::string board_shown_cell(const BoardColumnRow& column, const BoardRecord& record) {
    const BoardCell cell = column.get(record);
    if (!cell.set) return {};
    switch (column.kind) {
        case BoardCellKind::text:
        case BoardCellKind::word: return shown_text(cell.text);
        // Only this form adds the star; CSV and JSON carry the same fact in the column
        // lap_from_fastest_lap.
        case BoardCellKind::lap_time: return cell.marked ? cell.text + '*' : cell.text;
        case BoardCellKind::time_ms: return std::string(lap_time_text(cell.number).view());
        case BoardCellKind::count: return std::to_string(cell.number);
        case BoardCellKind::gap_ms: return gap_text(cell.number);
        case BoardCellKind::flag: return cell.number != 0 ? "true" : "false";
        case BoardCellKind::aids:
            // A record with no logged aids stored is shown as if none were logged.
            return shown_aids_text(static_cast<std::uint8_t>(cell.number), record.entry.aids_logged.value_or(0));
    }
    return {};
}

}  // namespace pitwise
