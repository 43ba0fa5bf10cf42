// The list of the records' values (pitwise/fields.hpp), from the
// description and the CSV's columns.
#include <charconv>
#include <string>

#include "pitwise/fields.hpp"
#include "report/csv_columns.hpp"
#include "report/json_text.hpp"

namespace pitwise {
namespace {

std::string_view kind_text(FieldKind kind) {
    switch (kind) {
        case FieldKind::object: return "object";
        case FieldKind::inline_group: return "group";
        case FieldKind::list: return "list";
        case FieldKind::text: return "text";
        case FieldKind::name: return "name";
        case FieldKind::word: return "word";
        case FieldKind::report_text: return "report text";
        case FieldKind::flag: return "flag";
        case FieldKind::count: return "count";
        case FieldKind::integer: return "integer";
        case FieldKind::index: return "index";
        case FieldKind::percent: return "percent";
        case FieldKind::real: return "real";
        case FieldKind::lap_time: return "lap time";
        case FieldKind::race_time: return "race time";
        case FieldKind::digest: return "digest";
    }
    return {};
}

std::string_view json_type(FieldKind kind) {
    switch (kind) {
        case FieldKind::object:
        case FieldKind::inline_group:
        case FieldKind::lap_time:
        case FieldKind::race_time: return "object";
        case FieldKind::list: return "array";
        case FieldKind::flag: return "boolean";
        case FieldKind::count:
        case FieldKind::integer:
        case FieldKind::index:
        case FieldKind::percent: return "integer";
        case FieldKind::real: return "number";
        case FieldKind::text:
        case FieldKind::name:
        case FieldKind::word:
        case FieldKind::report_text:
        case FieldKind::digest: return "string";
    }
    return {};
}

// The JSON path of a field: its keys joined by '.', and each list's item as
// "[n]" (`items` given) or "[]".
std::string json_path(std::size_t field, const FieldItems* items) {
    std::string path;
    const std::size_t parent = field_parent(field);
    if (parent != kNoField) path = json_path(parent, items);
    const FactField& f = kFactFields[field];
    if (parent != kNoField && kFactFields[parent].kind == FieldKind::list) {
        path += '[';
        if (items != nullptr) {
            char number[24];
            path.append(number, std::to_chars(number, number + sizeof number, (*items)[list_level(parent)]).ptr);
        }
        path += ']';
    }
    if (!f.key_view().empty()) {
        if (!path.empty()) path += '.';
        path += f.key_view();
    }
    return path;
}

void write_columns(JsonBuilder& json) {
    json.key("columns").begin_array();
    for (const ColumnRef& column : kCsvColumns) {
        const FactField& f = kFactFields[column.field];
        const std::string name(column_name(column).view());
        std::string label = name;
        for (char& c : label) c = c == '_' ? ' ' : c;
        std::string path = json_path(column.field, &column.items);
        std::string_view kind = kind_text(f.kind);
        if (is_time_kind(f.kind)) {
            path += column.form == TimeForm::ms ? ".ms" : ".text";
            if (column.form == TimeForm::ms) kind = "milliseconds";
        }
        json.begin_object().key("name").string(name).key("label").string(label).key("kind").string(kind);
        json.key("path").string(path);
        if (f.kind == FieldKind::flag) {
            json.key("words").begin_array().string(flag_word(f.words, true)).string(flag_word(f.words, false));
            json.end_array();
        }
        json.end_object();
    }
    json.end_array();
}

void write_value(JsonBuilder& json, const std::string& path, std::string_view kind, std::string_view type,
                 bool nullable, std::string_view name) {
    json.begin_object().key("path").string(path).key("kind").string(kind).key("type").string(type);
    json.key("nullable").boolean(nullable);
    if (!name.empty()) json.key("name").string(name);
    json.end_object();
}

void write_values(JsonBuilder& json) {
    json.key("values").begin_array();
    for (std::size_t field = 0; field < kFactFieldCount; ++field) {
        const FactField& f = kFactFields[field];
        if (f.kind == FieldKind::inline_group) continue;  // its members are keys of the record
        const std::string path = json_path(field, nullptr);
        const bool nullable = f.marked(kNullableMark);
        const bool column = is_column_field(field);
        const ColumnRef first{field, {0, 0}, TimeForm::text};
        const std::string name = column ? std::string(column_name(first).view()) : std::string();
        write_value(json, path, kind_text(f.kind), json_type(f.kind), nullable, is_time_kind(f.kind) ? "" : name);
        if (f.kind == FieldKind::list && field + 1 < field_end(field) && !kFactFields[field + 1].key_view().empty()) {
            write_value(json, path + "[]", "object", "object", false, "");  // an item of a list of objects
        }
        if (is_time_kind(f.kind)) {
            const std::string ms_name(column_name(ColumnRef{field, {0, 0}, TimeForm::ms}).view());
            write_value(json, path + ".ms", "milliseconds", "integer", true, ms_name);
            write_value(json, path + ".text", kind_text(f.kind), "string", false, name);
        }
    }
    json.end_array();
}

}  // namespace

void write_field_list_json(OutputSink& out) {
    std::string text;
    JsonBuilder json(text);
    json.begin_object().key("schema").string(kRecordSchemaId);
    write_columns(json);
    write_values(json);
    json.end_object();
    text.push_back('\n');
    out.write(text);
}

}  // namespace pitwise
