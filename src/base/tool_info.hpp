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
// Where the internal-error message sends its reader: the README says how to
// report a problem.
inline constexpr std::string_view kContactText =
    "the Pitwise developers, as the README's section \"Reporting a problem\" says";

}  // namespace pitwise
