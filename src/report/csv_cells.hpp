// The CSV's cells one at a time, by column name: for rules that compare a
// record's value (the board's --require).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "pitwise/facts.hpp"

namespace pitwise {

// The index of the CSV column of that name; none when there is none.
std::optional<std::size_t> csv_column_index(std::string_view name);
// The column's name at that index.
std::string_view csv_column_name(std::size_t column);
// The column holds numbers (counts, indices, percentages, reals, milliseconds).
bool csv_column_numeric(std::size_t column);
// The cell of the file in that column, as the CSV writes it but without its
// defence against formulas; empty when the file has no value there.
std::string csv_cell(std::size_t column, const FileFacts& facts, std::string_view file_name);

}  // namespace pitwise
