// The texts of a saved game's field that every form shows the same way.
#pragma once

#include <string>

#include "pitwise/field.hpp"
#include "report/json_text.hpp"

namespace pitwise {

// "+12.345", "+1:02.345", "+0.000" for the leader's own time; "+1 lap",
// "+2 laps"; empty when the car has no gap (the leader).
std::string field_gap_text(const std::optional<FieldGap>& gap);

// "car_id position": the words of the unplaced bits, separated by blanks.
std::string unplaced_text(std::uint8_t unplaced);

// The cars of the field as one JSON array of objects, in classification
// order (doc/pitwise.schema.json describes the keys).
void append_field_json(JsonBuilder& json, const FieldFacts& field);

}  // namespace pitwise
