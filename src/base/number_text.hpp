// Decimal numbers as text with '.' as the point whatever locale the program
// that embeds the reader has set: every number the writers show goes through
// std::to_chars, never printf's locale-dependent %f and %g.
#pragma once

#include <cstddef>
#include <string>

namespace pitwise {

// `value` with `decimals` digits after the point, rounded as printf's %.Nf
// rounds ("inf" for infinity, as printf writes it).
void append_fixed(std::string& out, double value, int decimals);
std::string fixed_text(double value, int decimals);

// The shortest text that reads back as `value`, in the notation %g would
// choose (finite values only).
void append_shortest(std::string& out, double value);
// The same written at `out`, which has room for kShortestRoom bytes; the end of it.
inline constexpr std::size_t kShortestRoom = 40;
char* write_shortest(char* out, double value);

}  // namespace pitwise
