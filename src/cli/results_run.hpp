// The run of --results: the field of each file named, in the form the
// options pick, written as the files are read.
#pragma once

#include <string>

#include "cli/callable_ref.hpp"
#include "cli/options.hpp"
#include "pitwise/facts.hpp"
#include "pitwise/output_sink.hpp"

namespace pitwise {

// Called with each file's name and facts, in order; false stops the reading.
using FileVisit = CallableRef<bool(const std::string& name, const FileFacts& facts)>;

// Writes the results to `out`, reading the files through read_each(visit).
// True when every file was reported (and, with --strict, without a warning).
bool run_results(const Options& options, OutputSink& out, CallableRef<void(FileVisit)> read_each);

}  // namespace pitwise
