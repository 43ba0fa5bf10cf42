/*
 * Gives callers the version text that the macro PITWISE_VERSION_STRING holds.
 */
#include "pitwise/version.hpp"

namespace pitwise {

std::string_view version() { return PITWISE_VERSION_STRING; }

}  // namespace pitwise
