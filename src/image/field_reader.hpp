// The field of a saved game from car block 0 and the per-car, team and
// engine tables and order arrays (pitwise/field.hpp says how it is ordered
// and what cannot be placed).
#pragma once

#include "pitwise/field.hpp"
#include "image/image_layout.hpp"

namespace pitwise {

// The image holds at least car block 0's car array and the global tables.
FieldFacts read_field(const ImageLayout& layout);

}  // namespace pitwise
