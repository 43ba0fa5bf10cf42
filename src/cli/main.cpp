/*
 * Connects the platform layer to the driver and returns the driver's status as the exit status.
 * The process is prepared before its output, processors and arguments are asked for.
 */
#include "cli/driver.hpp"
#include "cli/platform.hpp"

int main(int argc, char** argv) {
    pitwise::platform::prepare_process();
    const pitwise::platform::StandardOutput out = pitwise::platform::standard_output();
    const unsigned processors = pitwise::platform::processors_available();
    // The context keeps a reference to the sink, not the sink itself, so `out` is held for the
    // whole run.
    pitwise::DriverContext context{.out = *out.sink,
                                   .utf8_output = out.utf8,
                                   .open_for_reading = pitwise::platform::open_for_reading,
                                   .print_error_line = pitwise::platform::print_error_line,
                                   .folders = {pitwise::platform::list_folder, pitwise::platform::kPathSeparator},
                                   .terminal = out.terminal,
                                   .latin1_names = out.latin1_names,
                                   .processors = processors,
                                   .terminal_error = pitwise::platform::terminal_error_output()};
    // The status is kept in a variable so that the sink's closing step runs before main returns.
    const int status = pitwise::run_pitwise(pitwise::platform::program_arguments(argc, argv), context);
    pitwise::platform::end_of_run(*out.sink);
    return status;
}
