// Tables that the build must refuse: each case is compiled twice, once as
// it stands (it must compile: the case itself is sound) and once with
// PITWISE_BREAK set, which breaks its table in one place; that compile must
// fail with the reason the check gives (tests/tables/CMakeLists.txt).
#include "board/board_columns.hpp"
#include "report/field_names.hpp"

#ifndef PITWISE_BREAK
#define PITWISE_BREAK 0
#endif

namespace pitwise {
namespace {

FieldValue none(const FieldAt&) { return FieldValue::null(); }
BoardCell no_cell(const BoardRecord&) { return BoardCell{}; }

#if PITWISE_TABLE_CASE == 1
// Two rows of the facts naming one column.
constexpr FactField kRows[] = {
    field_row(0, "file", "file", FieldKind::text, none),
    field_row(0, "lap", "", FieldKind::object, none),
    time_row(1, "time", "lap_time", "lap_time_ms", FieldKind::lap_time, none),
    field_row(1, "text", PITWISE_BREAK ? "lap_time" : "lap_text", FieldKind::text, none),
};
static_assert(columns_hold(FieldTree(kRows)));

#elif PITWISE_TABLE_CASE == 2
// A list's items named alike: a pattern without the item's "%s" below a list.
constexpr FactField kRows[] = {
    list_row(0, "pair", "", 2, ItemNames::numbered, none),
    field_row(1, "", PITWISE_BREAK ? "pair" : "pair_%s", FieldKind::count, none),
};
static_assert(columns_hold(FieldTree(kRows)));

#elif PITWISE_TABLE_CASE == 3
// A value of the facts with no column name.
constexpr FactField kRows[] = {
    field_row(0, "file", "file", FieldKind::text, none),
    field_row(0, "driver", PITWISE_BREAK ? "" : "driver", FieldKind::text, none),
};
static_assert(columns_hold(FieldTree(kRows)));

#elif PITWISE_TABLE_CASE == 4
// A CSV column that no row of the facts names.
#if PITWISE_BREAK
constexpr char kNames[][28] = {"file", "lap_time_ms", "lap_time_seconds"};
#else
constexpr char kNames[][28] = {"file", "lap_time_ms", "auto_gear_marker"};
#endif
constexpr auto kColumns = columns_named(kFactTree, kNames);
static_assert(kColumns.size() == 3);

#elif PITWISE_TABLE_CASE == 5
// Two board columns of one name.
constexpr BoardColumnRow kColumns[] = {
    board_column("file", "File", BoardCellKind::text, no_cell),
    board_column(PITWISE_BREAK ? "file" : "track", "", BoardCellKind::text, no_cell),
};
static_assert(board_names_unique(kColumns));

#elif PITWISE_TABLE_CASE == 6
// A table people read that names a column the board does not have.
constexpr auto kShown = board_columns_named(kBoardColumns, {"position", PITWISE_BREAK ? "entrant_name" : "driver"});
static_assert(kShown.size() == 2);

#else
#error "PITWISE_TABLE_CASE names no case"
#endif

}  // namespace
}  // namespace pitwise
