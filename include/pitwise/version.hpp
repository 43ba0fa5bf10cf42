// The reader's version, written here once: the build takes the project's
// version from PITWISE_VERSION_STRING. The macros tell what a program was
// compiled against, version() what it runs with.
//
//   #if PITWISE_VERSION_MAJOR > 1 || PITWISE_VERSION_MINOR >= 2
//   ...
//   std::printf("Pitwise %s\n", std::string(pitwise::version()).c_str());
#pragma once

#include <string_view>

#define PITWISE_VERSION_MAJOR 1
#define PITWISE_VERSION_MINOR 1
#define PITWISE_VERSION_PATCH 0
// As the tool's banner shows it ("1.01").
#define PITWISE_VERSION_STRING "1.01"

namespace pitwise {

// The version of the library linked: PITWISE_VERSION_STRING as it was when
// the library was built.
std::string_view version();

}  // namespace pitwise
