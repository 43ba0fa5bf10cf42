#include "cli/driver.hpp"
#include "cli/platform.hpp"

int main(int argc, char** argv) {
    pitwise::platform::prepare_process();
    bool utf8_console = false;
    const auto out = pitwise::platform::standard_output(&utf8_console);
    pitwise::DriverContext context{*out, utf8_console, pitwise::platform::open_for_reading,
                                   pitwise::platform::print_error_line,
                                   {pitwise::platform::list_folder, pitwise::platform::kPathSeparator}};
    const int status = pitwise::run_pitwise(pitwise::platform::program_arguments(argc, argv), context);
    pitwise::platform::end_of_run(*out);
    return status;
}
