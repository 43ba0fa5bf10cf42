// The list of the records' values, for programs that show or read them
// without a file at hand: a table's columns and their headings, a
// spreadsheet's import, a check of the JSON Schema.
#pragma once

#include <span>
#include <string_view>

#include "pitwise/output_sink.hpp"

namespace pitwise {

// The list as data: the same columns and values as the JSON form below,
// with the same texts. The views refer to constant data of the library and
// stay valid as long as the program runs.
struct ColumnDescription {
    std::string_view name;   // "lap_time": the CSV header's name
    std::string_view label;  // "lap time": the name with blanks for '_'
    std::string_view kind;   // "lap time": what the cell holds (the kinds below)
    std::string_view path;   // "car.times.lap.time.text": the same value in the JSON record
    // A flag's cell for true and for false ("custom" and "realistic", a
    // marker's "*" and ""); both empty for the other kinds.
    std::string_view true_word;
    std::string_view false_word;
};

struct ValueDescription {
    std::string_view path;  // "controller.aids[].state": keys joined by '.', "[]" for a list's items
    std::string_view kind;  // "word"
    std::string_view type;  // its JSON type: "string", "integer", "number", "boolean", "object" or "array"
    bool nullable = false;  // it may be null
    std::string_view name;  // its column name (the first item's, for a list's items); empty when it has none
};

// The $id of doc/pitwise.schema.json, which describes the records.
std::string_view record_schema_id();
// The CSV's columns, in their order.
std::span<const ColumnDescription> csv_column_descriptions();
// Every value of the JSON record, in its order.
std::span<const ValueDescription> record_value_descriptions();

// The same as one JSON object on one line, then "\n":
//
//   {"schema": the $id of doc/pitwise.schema.json, which describes the records,
//    "columns": [ the CSV's columns in their order:
//      {"name": "lap_time",            the header's name
//       "label": "lap time",           a heading: the name with blanks for '_'
//       "kind": "lap time",            what the cell holds (kinds below)
//       "path": "car.times.lap.time.text"},  the same value in the JSON record
//      ...],
//    "values": [ every value of the JSON record, in its order:
//      {"path": "controller.aids[].state",   keys joined by '.', "[]" for a list's items
//       "kind": "word",
//       "type": "string",              its JSON type: string, integer, number, boolean, object or array
//       "nullable": false,             true when it may be null
//       "name": "auto_brake"},         its column name (the first item's, for a list's items), when it has one
//      ...]}
//
// A flag's column also has "words": what its cell shows for true and for
// false (["custom", "realistic"]); a value's "name" is left out when it has
// none. The kinds: "text", "name" (from the game's tables), "word" (one of a
// fixed set), "report text" (the text report's form of a number), "flag",
// "count", "integer", "index", "percent", "real", "lap time", "race time",
// "milliseconds" (a time's column of milliseconds), "digest", "list" and
// "object". How the columns' names follow the values' JSON paths is
// described with doc/pitwise.schema.json.
void write_field_list_json(OutputSink& out);

}  // namespace pitwise
