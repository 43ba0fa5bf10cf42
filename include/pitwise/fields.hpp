// The list of the records' values, for programs that show or read them
// without a file at hand: a table's columns and their headings, a
// spreadsheet's import, a check of the JSON Schema.
#pragma once

#include <cstddef>
#include <iterator>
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

// A list of descriptions, each made when it is asked for from the
// library's constant texts (which hold no pointers): indexed, counted and
// walked like an array, each item a value.
template <typename Description>
class DescriptionList {
public:
    using Make = Description (*)(std::size_t index);

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Description;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Description;

        iterator() = default;
        iterator(Make make, std::size_t index) : make_(make), index_(index) {}
        Description operator*() const { return make_(index_); }
        iterator& operator++() {
            ++index_;
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const iterator& other) const { return index_ == other.index_; }

    private:
        Make make_ = nullptr;
        std::size_t index_ = 0;
    };

    DescriptionList(Make make, std::size_t size) : make_(make), size_(size) {}
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // `index` below size().
    Description operator[](std::size_t index) const { return make_(index); }
    iterator begin() const { return {make_, 0}; }
    iterator end() const { return {make_, size_}; }

private:
    Make make_;
    std::size_t size_;
};

// The $id of doc/pitwise.schema.json, which describes the records.
std::string_view record_schema_id();
// The CSV's columns, in their order.
DescriptionList<ColumnDescription> csv_column_descriptions();
// Every value of the JSON record, in its order.
DescriptionList<ValueDescription> record_value_descriptions();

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
