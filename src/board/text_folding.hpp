// Text compared the way a person reads it: in any case, with the accents of
// the Latin letters folded ("Nürburgring" and "nurburgring" are one name).
#pragma once

#include <string>
#include <string_view>

namespace pitwise {

// UTF-8 text in lower case with the accents of the ISO 8859-1 letters left
// out ("ß" as "ss", "æ" as "ae"); other characters as they are.
std::string folded_text(std::string_view utf8);

}  // namespace pitwise
