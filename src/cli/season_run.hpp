// The run of --season: each name a folder, a round, read as --board -r reads
// it; the season ranked and written once every round is read.
#pragma once

#include <vector>

#include "cli/driver.hpp"

namespace pitwise {

// The status is the board's: 0, whatever files are left out; 1 when a round's
// folder does not exist or cannot be read (the standings are written first),
// or when the output cannot be written.
int run_season(const std::vector<Argument>& arguments, const Options& options, DriverContext& context);

}  // namespace pitwise
