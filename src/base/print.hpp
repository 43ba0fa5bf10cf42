// printf-style text to a sink, for the writers' integer and string fields.
// Decimal fractions go through base/number_text.hpp instead, which ignores
// the locale.
#pragma once

#include "pitwise/output_sink.hpp"

namespace pitwise {

// printf-style text to a sink. The text is formatted into a stack buffer when
// it fits there, else into a string of its own size: never cut.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void print(OutputSink& sink, const char* format, ...);

}  // namespace pitwise
