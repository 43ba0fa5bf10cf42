// The report of one file, section by section.
#pragma once

#include <optional>

#include "container/loaded_file.hpp"
#include "image/car_block.hpp"

namespace pitwise {

// The whole report: session summary; then, when the session has started and
// the player's car is found, the car summary, the driver aids and the setup.
void print_report(const LoadedFile& file);

// " Car #..." and the lines after it, down to the times.
void print_player_car(const LoadedFile& file, const CarRecord& player,
                      const std::optional<CarRecord>& lap_time_car, bool found_by_search);

// The eight driver-aid lines with the control column, then the closing line.
void print_controller_report(const LoadedFile& file, const CarRecord& player);

// The setup in use of the player's car at the file's track, and in a race
// the pit strategy.
void print_setup_report(const LoadedFile& file, const CarRecord& player);

}  // namespace pitwise
