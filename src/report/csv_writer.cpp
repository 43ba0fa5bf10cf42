// The CSV table of files: one row per file, the columns of
// report/csv_columns.hpp in that order, each cell the value of the
// description (report/fact_fields.hpp) that the column names.
#include <charconv>
#include <cmath>
#include <string>

#include "base/number_text.hpp"
#include "base/text_encoding.hpp"
#include "pitwise/writers.hpp"
#include "report/csv_cells.hpp"
#include "report/csv_columns.hpp"
#include "report/csv_text.hpp"

namespace pitwise {
namespace {

void append_integer(std::string& out, std::int64_t value) {
    char text[24];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    out.append(text, end.ptr);
}

// The value of a column, or null when an object, group or list above it is
// not in the record. A text it views is good until the next value is read
// (FieldAt::kept).
FieldValue column_value(const ColumnRef& column, FieldAt& at) {
    at.item = column.items;
    std::array<std::size_t, 8> above{};
    std::size_t count = 0;
    for (std::size_t p = field_parent(column.field); p != kNoField; p = field_parent(p)) above[count++] = p;
    while (count-- > 0) {
        if (!kFactFields[above[count]].get(at).is_set()) return FieldValue::null();
    }
    return kFactFields[column.field].get(at);
}

// The cells defended against formulas: texts that come from outside the
// tool (file names, messages that quote them, the game's stored texts) and
// names. The tool's own words ("---", an aid that is neither offered nor
// on), numbers, times and the report's texts of numbers are written as
// they are.
bool is_text_cell(FieldKind kind) { return kind == FieldKind::text || kind == FieldKind::name; }

// A cell as the CSV shows the value: empty for none.
std::string cell_text(const ColumnRef& column, const FieldValue& value) {
    const FactField& f = kFactFields[column.field];
    std::string cell;
    switch (value.type()) {
        case FieldValue::Type::absent:
        case FieldValue::Type::null:
        case FieldValue::Type::present: break;
        case FieldValue::Type::items:
        case FieldValue::Type::utf8: cell = value.text_value(); break;
        case FieldValue::Type::latin1: append_latin1_as_utf8(cell, value.text_value()); break;
        case FieldValue::Type::flag: cell = flag_word(f.words, value.flag_value()); break;
        case FieldValue::Type::number: append_integer(cell, value.number_value()); break;
        case FieldValue::Type::real:
            if (std::isfinite(value.real_value())) append_shortest(cell, value.real_value());
            break;
        case FieldValue::Type::time:
            if (column.form == TimeForm::text) cell = time_text(f.kind, value.raw_time()).view();
            else if (is_time(value.raw_time())) append_integer(cell, value.raw_time());
            break;
        case FieldValue::Type::no_time:
            if (column.form == TimeForm::text) cell = "n/a";
            break;
    }
    return cell;
}

std::string defended_cell_text(const ColumnRef& column, const FieldValue& value) {
    std::string cell = cell_text(column, value);
    return is_text_cell(kFactFields[column.field].kind) ? csv_text_cell(cell) : cell;
}

}  // namespace

void write_csv_header(OutputSink& out) { out.write(csv_header_row(kCsvColumnNames)); }

void write_csv_row(OutputSink& out, std::string_view file_name, const FileFacts& facts) {
    std::string scratch;
    FieldAt at{facts, file_name, scratch, true};
    std::string line;
    for (std::size_t i = 0; i < kCsvColumnCount; ++i) {
        if (i > 0) line.push_back(',');
        append_csv_field(line, defended_cell_text(kCsvColumns[i], column_value(kCsvColumns[i], at)));
    }
    line += "\r\n";
    out.write(line);
}

std::optional<std::size_t> csv_column_index(std::string_view name) {
    for (std::size_t i = 0; i < kCsvColumnCount; ++i) {
        if (column_name(kCsvColumns[i]).view() == name) return i;  // the name its row of the description gives
    }
    return std::nullopt;
}

std::string_view csv_column_name(std::size_t column) { return kCsvColumnNames[column]; }

bool csv_column_numeric(std::size_t column) {
    const ColumnRef& ref = kCsvColumns[column];
    switch (kFactFields[ref.field].kind) {
        case FieldKind::count:
        case FieldKind::integer:
        case FieldKind::index:
        case FieldKind::percent:
        case FieldKind::real: return true;
        case FieldKind::lap_time:
        case FieldKind::race_time: return ref.form == TimeForm::ms;
        default: return false;
    }
}

std::string csv_cell(std::size_t column, const FileFacts& facts, std::string_view file_name) {
    std::string scratch;
    FieldAt at{facts, file_name, scratch, true};
    return cell_text(kCsvColumns[column], column_value(kCsvColumns[column], at));
}

}  // namespace pitwise
