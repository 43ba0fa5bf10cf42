// The C library's text for a system error number (errno): the same on every
// thread and in every locale the program that embeds the reader may have set,
// as the "C" locale words it ("No such file or directory").
#pragma once

#include <string>

namespace pitwise {

std::string system_error_text(int error_number);

}  // namespace pitwise
