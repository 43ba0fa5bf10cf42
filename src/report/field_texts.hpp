// The texts of a saved game's field that every form shows the same way.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "pitwise/facts.hpp"
#include "report/json_text.hpp"

namespace pitwise {

// "+12.345", "+1:02.345", "+0.000" for the leader's own time; "+1 lap",
// "+2 laps"; empty when the car has no gap (the leader).
std::string field_gap_text(const std::optional<FieldGap>& gap);

// The words of the unplaced bits that are set, in their order.
struct UnplacedWords {
    std::array<std::string_view, std::size(kUnplacedFactNames)> words{};
    std::size_t count = 0;
    std::size_t size() const { return count; }
    std::string_view operator[](std::size_t i) const { return words[i]; }
};
UnplacedWords unplaced_facts(std::uint8_t unplaced);
// The same separated by blanks: "car_id position".
std::string unplaced_text(std::uint8_t unplaced);

// The `field` of the file's JSON record (an array of the cars, or null), as
// the record writes it (report/json_writer.cpp).
void append_field_json(JsonBuilder& json, const FileFacts& facts, std::string_view file_name);

}  // namespace pitwise
