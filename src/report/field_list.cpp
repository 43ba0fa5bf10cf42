// The list of the records' values (pitwise/fields.hpp): its data made from
// the description and the CSV's columns when the program is compiled, and
// its JSON form written from that data.
#include <array>
#include <string>

#include "pitwise/fields.hpp"
#include "report/csv_columns.hpp"
#include "report/json_text.hpp"

namespace pitwise {
namespace {

using PathText = FixedText<64>;

// The JSON path of a field: its keys joined by '.', and each list's item as
// "[n]" (`items` given) or "[]".
constexpr void append_path(PathText& path, std::size_t field, const FieldItems* items) {
    const std::size_t parent = field_parent(field);
    if (parent != kNoField) append_path(path, parent, items);
    if (parent != kNoField && kFactFields[parent].kind == FieldKind::list) {
        path.append("[");
        if (items != nullptr) path.append_number((*items)[list_level(parent)]);
        path.append("]");
    }
    const std::string_view key = kFactFields[field].key_view();
    if (!key.empty()) {
        if (!path.view().empty()) path.append(".");
        path.append(key);
    }
}

constexpr PathText json_path(std::size_t field, const FieldItems* items) {
    PathText path;
    append_path(path, field, items);
    return path;
}

// The texts the descriptions view: made once, kept as constants.
struct ColumnTexts {
    ColumnName name;
    ColumnName label;
    PathText path;
};

constexpr std::array<ColumnTexts, kCsvColumnCount> column_texts() {
    std::array<ColumnTexts, kCsvColumnCount> texts{};
    for (std::size_t i = 0; i < kCsvColumnCount; ++i) {
        const ColumnRef& column = kCsvColumns[i];
        texts[i].name = column_name(column);
        for (const char c : texts[i].name.view()) texts[i].label.append(c == '_' ? " " : std::string_view(&c, 1));
        texts[i].path = json_path(column.field, &column.items);
        if (is_time_kind(kFactFields[column.field].kind)) {
            texts[i].path.append(column.form == TimeForm::ms ? ".ms" : ".text");
        }
    }
    return texts;
}

constexpr std::array<ColumnTexts, kCsvColumnCount> kColumnTexts = column_texts();

constexpr std::array<ColumnDescription, kCsvColumnCount> column_descriptions() {
    std::array<ColumnDescription, kCsvColumnCount> columns{};
    for (std::size_t i = 0; i < kCsvColumnCount; ++i) {
        const ColumnRef& column = kCsvColumns[i];
        const FactField& f = kFactFields[column.field];
        ColumnDescription& d = columns[i];
        d.name = kColumnTexts[i].name.view();
        d.label = kColumnTexts[i].label.view();
        d.path = kColumnTexts[i].path.view();
        d.kind = is_time_kind(f.kind) && column.form == TimeForm::ms ? "milliseconds" : kind_text(f.kind);
        if (f.kind == FieldKind::flag) {
            d.true_word = flag_word(f.words, true);
            d.false_word = flag_word(f.words, false);
        }
    }
    return columns;
}

constexpr std::array<ColumnDescription, kCsvColumnCount> kColumns = column_descriptions();

// The values of the record: a value per row but the inline groups (their
// members are keys of the record), with an item of a list of objects after
// the list, and a time's two forms after the time.
struct ValueTexts {
    PathText path;
    ColumnName name;
    std::string_view kind;
    std::string_view type;
    bool nullable = false;
};

constexpr bool is_list_of_objects(std::size_t field) {
    return kFactFields[field].kind == FieldKind::list && field + 1 < field_end(field) &&
           !kFactFields[field + 1].key_view().empty();
}

// Calls `add(ValueTexts)` for every value, in the order of the record.
template <typename Add>
constexpr void for_each_value(Add&& add) {
    for (std::size_t field = 0; field < kFactFieldCount; ++field) {
        const FactField& f = kFactFields[field];
        if (f.kind == FieldKind::inline_group) continue;
        ValueTexts value{json_path(field, nullptr), {}, kind_text(f.kind), json_type(f.kind), f.marked(kNullableMark)};
        const bool time = is_time_kind(f.kind);
        if (is_column_field(field) && !time) value.name = column_name(ColumnRef{field, {0, 0}, TimeForm::text});
        add(value);
        if (is_list_of_objects(field)) {
            ValueTexts item{value.path, {}, "object", "object", false};  // an item of the list
            item.path.append("[]");
            add(item);
        }
        if (time) {
            ValueTexts ms{value.path, column_name(ColumnRef{field, {0, 0}, TimeForm::ms}), "milliseconds", "integer",
                          true};
            ms.path.append(".ms");
            add(ms);
            ValueTexts text{value.path, column_name(ColumnRef{field, {0, 0}, TimeForm::text}), kind_text(f.kind),
                            "string", false};
            text.path.append(".text");
            add(text);
        }
    }
}

constexpr std::size_t value_count() {
    std::size_t count = 0;
    for_each_value([&count](const ValueTexts&) { ++count; });
    return count;
}

constexpr std::size_t kValueCount = value_count();

constexpr std::array<ValueTexts, kValueCount> value_texts() {
    std::array<ValueTexts, kValueCount> texts{};
    std::size_t count = 0;
    for_each_value([&](const ValueTexts& value) { texts[count++] = value; });
    return texts;
}

constexpr std::array<ValueTexts, kValueCount> kValueTexts = value_texts();

constexpr std::array<ValueDescription, kValueCount> value_descriptions() {
    std::array<ValueDescription, kValueCount> values{};
    for (std::size_t i = 0; i < kValueCount; ++i) {
        const ValueTexts& t = kValueTexts[i];
        values[i] = ValueDescription{t.path.view(), t.kind, t.type, t.nullable, t.name.view()};
    }
    return values;
}

constexpr std::array<ValueDescription, kValueCount> kValues = value_descriptions();

}  // namespace

std::string_view record_schema_id() { return kRecordSchemaId; }
std::span<const ColumnDescription> csv_column_descriptions() { return kColumns; }
std::span<const ValueDescription> record_value_descriptions() { return kValues; }

void write_field_list_json(OutputSink& out) {
    std::string text;
    JsonBuilder json(text);
    json.begin_object().key("schema").string(record_schema_id());
    json.key("columns").begin_array();
    for (const ColumnDescription& column : csv_column_descriptions()) {
        json.begin_object().key("name").string(column.name).key("label").string(column.label);
        json.key("kind").string(column.kind).key("path").string(column.path);
        if (column.kind == "flag") {
            json.key("words").begin_array().string(column.true_word).string(column.false_word).end_array();
        }
        json.end_object();
    }
    json.end_array().key("values").begin_array();
    for (const ValueDescription& value : record_value_descriptions()) {
        json.begin_object().key("path").string(value.path).key("kind").string(value.kind);
        json.key("type").string(value.type).key("nullable").boolean(value.nullable);
        if (!value.name.empty()) json.key("name").string(value.name);
        json.end_object();
    }
    json.end_array().end_object();
    text.push_back('\n');
    out.write(text);
}

}  // namespace pitwise
