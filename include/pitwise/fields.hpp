// The list of the records' values, for programs that show or read them
// without a file at hand: a table's columns and their headings, a
// spreadsheet's import, a check of the JSON Schema.
#pragma once

#include "pitwise/output_sink.hpp"

namespace pitwise {

// One JSON object on one line, then "\n":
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
// false (["custom", "realistic"]). The kinds: "text", "name" (from the
// game's tables), "word" (one of a fixed set), "report text" (the text
// report's form of a number), "flag", "count", "integer", "index",
// "percent", "real", "lap time", "race time", "milliseconds" (a time's
// column of milliseconds), "digest", "list" and "object". How the columns'
// names follow the values' JSON paths is described with
// doc/pitwise.schema.json.
void write_field_list_json(OutputSink& out);

}  // namespace pitwise
