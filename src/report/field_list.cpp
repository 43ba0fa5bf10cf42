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

// The texts the descriptions view: made once, kept as constants in
// fixed-width arrays (read-only data, no pointers to relocate).
using WordText = FixedText<16>;

struct ColumnTexts {
    ColumnName name;
    ColumnName label;
    PathText path;
    WordText kind;
    WordText true_word;
    WordText false_word;
};

constexpr std::array<ColumnTexts, kCsvColumnCount> column_texts() {
    std::array<ColumnTexts, kCsvColumnCount> texts{};
    for (std::size_t i = 0; i < kCsvColumnCount; ++i) {
        const ColumnRef& column = kCsvColumns[i];
        const FactField& f = kFactFields[column.field];
        ColumnTexts& t = texts[i];
        t.name = column_name(column);
        for (const char c : t.name.view()) t.label.append(c == '_' ? " " : std::string_view(&c, 1));
        t.path = json_path(column.field, &column.items);
        if (is_time_kind(f.kind)) t.path.append(column.form == TimeForm::ms ? ".ms" : ".text");
        t.kind.append(is_time_kind(f.kind) && column.form == TimeForm::ms ? "milliseconds" : kind_text(f.kind));
        if (f.kind == FieldKind::flag) {
            t.true_word.append(flag_word(f.words, true));
            t.false_word.append(flag_word(f.words, false));
        }
    }
    return texts;
}

constexpr std::array<ColumnTexts, kCsvColumnCount> kColumnTexts = column_texts();

ColumnDescription column_description(std::size_t i) {
    const ColumnTexts& t = kColumnTexts[i];
    return {t.name.view(), t.label.view(), t.kind.view(), t.path.view(), t.true_word.view(), t.false_word.view()};
}

// The values of the record: a value per row but the inline groups (their
// members are keys of the record), with an item of a list of objects after
// the list, and a time's two forms after the time.
struct ValueTexts {
    PathText path;
    ColumnName name;
    WordText kind;
    WordText type;
    bool nullable = false;
};

constexpr ValueTexts value_texts(const PathText& path, const ColumnName& name, std::string_view kind,
                                 std::string_view type, bool nullable) {
    ValueTexts value{path, name, {}, {}, nullable};
    value.kind.append(kind);
    value.type.append(type);
    return value;
}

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
        const bool time = is_time_kind(f.kind);
        const PathText path = json_path(field, nullptr);
        ColumnName name;
        if (is_column_field(field) && !time) name = column_name(ColumnRef{field, {0, 0}, TimeForm::text});
        add(value_texts(path, name, kind_text(f.kind), json_type(f.kind), f.marked(kNullableMark)));
        if (is_list_of_objects(field)) {
            PathText item = path;  // an item of the list
            item.append("[]");
            add(value_texts(item, {}, "object", "object", false));
        }
        if (time) {
            PathText ms = path;
            ms.append(".ms");
            add(value_texts(ms, column_name(ColumnRef{field, {0, 0}, TimeForm::ms}), "milliseconds", "integer", true));
            PathText text = path;
            text.append(".text");
            add(value_texts(text, column_name(ColumnRef{field, {0, 0}, TimeForm::text}), kind_text(f.kind), "string",
                            false));
        }
    }
}

constexpr std::size_t value_count() {
    std::size_t count = 0;
    for_each_value([&count](const ValueTexts&) { ++count; });
    return count;
}

constexpr std::size_t kValueCount = value_count();

constexpr std::array<ValueTexts, kValueCount> all_value_texts() {
    std::array<ValueTexts, kValueCount> texts{};
    std::size_t count = 0;
    for_each_value([&](const ValueTexts& value) { texts[count++] = value; });
    return texts;
}

constexpr std::array<ValueTexts, kValueCount> kValueTexts = all_value_texts();

ValueDescription value_description(std::size_t i) {
    const ValueTexts& t = kValueTexts[i];
    return {t.path.view(), t.kind.view(), t.type.view(), t.nullable, t.name.view()};
}

}  // namespace

std::string_view record_schema_id() { return kRecordSchemaId; }
DescriptionList<ColumnDescription> csv_column_descriptions() { return {column_description, kCsvColumnCount}; }
DescriptionList<ValueDescription> record_value_descriptions() { return {value_description, kValueCount}; }

void write_field_list_json(OutputSink& out) {
    std::string text;
    JsonBuilder json(text);
    json.begin_object().key("schema").string(record_schema_id());
    json.key("columns").begin_array();
    for (const ColumnDescription column : csv_column_descriptions()) {
        json.begin_object().key("name").string(column.name).key("label").string(column.label);
        json.key("kind").string(column.kind).key("path").string(column.path);
        if (column.kind == "flag") {
            json.key("words").begin_array().string(column.true_word).string(column.false_word).end_array();
        }
        json.end_object();
    }
    json.end_array().key("values").begin_array();
    for (const ValueDescription value : record_value_descriptions()) {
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
