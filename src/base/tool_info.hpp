// The tool's name and version. The version is the CMake project's, passed in
// by the build as PITWISE_VERSION.
#pragma once

#include <string_view>

namespace pitwise {

#if !defined(PITWISE_VERSION)
#error "PITWISE_VERSION is set by the build"
#endif

inline constexpr std::string_view kToolName = "Pitwise";
inline constexpr std::string_view kToolVersion = PITWISE_VERSION;
inline constexpr std::string_view kContactAddress = "pitwise-bugs@example.org";

}  // namespace pitwise
