// The columns of a field's table, in their order: the one description from
// which the CSV (every column) and the tables a person reads (the columns
// with a heading) are written. A new column goes at the end of the CSV's
// columns that have one place, so the CSV's order stays.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "pitwise/field.hpp"

namespace pitwise {

struct ResultsColumn {
    std::string_view name;     // the CSV column
    std::string_view heading;  // in a table a person reads; empty: CSV only
    bool numeric = false;      // aligned to the right; a CSV cell with no text defence
    std::string (*cell)(const FieldCar& car);  // UTF-8; empty for none
    std::string (*shown)(const FieldCar& car) = nullptr;  // in a table a person reads, when not `cell`
};

std::span<const ResultsColumn> results_columns();

}  // namespace pitwise
