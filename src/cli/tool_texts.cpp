/*
 * Formats the banner and the internal-error message straight into the sink given. Both keep no
 * state, and the wording that varies comes from version(), the error code and the constants here.
 */
#include "cli/tool_texts.hpp"

#include <string_view>

#include "base/print.hpp"
#include "pitwise/version.hpp"

namespace pitwise {
namespace {

constexpr std::string_view kToolName = "Pitwise";
// Where the internal-error message sends its reader: the README says how to
// report a problem.
constexpr std::string_view kContactText =
    "the Pitwise developers, as the README's section \"Reporting a problem\" says";

}  // namespace

void write_banner(OutputSink& out) {
    const std::string_view tool_version = version();
    // A string_view need not end in a null character, so each goes in as a length and a pointer
    // for "%.*s", which takes the length as an int.
    print(out, "%.*s %.*s - reader of GP3 hotlaps and saved games\n", static_cast<int>(kToolName.size()),
          kToolName.data(), static_cast<int>(tool_version.size()), tool_version.data());
}

void write_internal_error(OutputSink& out, int code) {
    print(out,
          "\n*** Internal error! Error code %d\n"
          "Please report this error to the author by sending the error code above and\n"
          "the hotlap/saved game that caused it to %.*s\n",
          code, static_cast<int>(kContactText.size()), kContactText.data());
}

}  // namespace pitwise
