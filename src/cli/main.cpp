#include "cli/driver.hpp"
#include "cli/platform.hpp"

int main(int argc, char** argv) {
    pitwise::platform::prepare_process();
    const pitwise::platform::StandardOutput out = pitwise::platform::standard_output();
    pitwise::DriverContext context{*out.sink,
                                   out.utf8,
                                   pitwise::platform::open_for_reading,
                                   pitwise::platform::print_error_line,
                                   {pitwise::platform::list_folder, pitwise::platform::kPathSeparator},
                                   out.terminal,
                                   out.latin1_names};
    const int status = pitwise::run_pitwise(pitwise::platform::program_arguments(argc, argv), context);
    pitwise::platform::end_of_run(*out.sink);
    return status;
}
