#include "cli/driver.hpp"
#include "cli/platform.hpp"

int main(int argc, char** argv) {
    pitwise::platform::prepare_standard_output();
    return pitwise::run_pitwise(pitwise::platform::program_arguments(argc, argv));
}
