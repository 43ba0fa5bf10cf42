#include <string_view>

#include "cli/output.hpp"
#include "image/game_image.hpp"
#include "report/lap_time.hpp"
#include "report/report.hpp"

namespace pitwise {
namespace {

bool is_valid_time(std::uint32_t value) { return (value & kInvalidTimeBits) == 0; }

// The two split texts, left out when split1 is 0. Each time is written
// before the next is formatted: they share the lap form's buffer.
void print_splits(const LapTimes& times) {
    if (times.split1 != 0) {
        report_printf(" (split1 %s", format_lap_time(nullptr, times.split1));
        report_printf(", split2 %s)", format_lap_time(nullptr, times.split2));
    }
}

void print_hotlap_times(const std::optional<CarRecord>& lap_time_car) {
    report_printf("  Lap time: ");
    if (!lap_time_car) {
        // No record in car block 0 holds the lap: nothing to show but the placeholder.
        report_printf("%s\n", format_lap_time(nullptr, 0xFFFFFFFFu));
        return;
    }
    const LapTimes preferred = lap_times_a(*lap_time_car);
    const LapTimes times = is_valid_time(preferred.lap) ? preferred : fastest_lap_times(*lap_time_car);
    report_printf("%s", format_lap_time(nullptr, times.lap));
    print_splits(times);
    report_printf("\n");
}

void print_saved_game_times(GameImage image, const CarRecord& player) {
    const std::uint8_t id = car_id_byte(player);
    const int grid_position = order_position(grid_order(image), id) + 1;
    const int fastest_position = order_position(fastest_lap_order(image), id) + 1;
    if (session_mode(image) == kSessionRace) {
        const std::uint32_t qualifying = qualifying_time(image, id);
        const std::uint32_t counter = lap_counter(player);
        report_printf(
            "  Race time after %d lap(s): %s pos %d, %d lap(s) completed\n"
            "  Qualify lap time: %-8s pos %d on grid\n",
            static_cast<int>(race_laps_done(image)), format_race_time(nullptr, race_time(image, id)),
            static_cast<int>((race_position_x2(player) >> 1) + 1),
            static_cast<int>(counter == 0 ? 0 : counter - 1),
            qualifying == 0 ? "n/a" : format_lap_time(nullptr, qualifying), grid_position);
    }
    const LapTimes fastest = fastest_lap_times(player);
    report_printf("  Fastest lap time: %s pos %d", format_lap_time(nullptr, fastest.lap),
                  fastest_position);
    print_splits(fastest);
    report_printf("\n");
}

}  // namespace

void print_player_car(const LoadedFile& file, const CarRecord& player,
                      const std::optional<CarRecord>& lap_time_car, bool found_by_search) {
    const GameImage image = file.image_view();
    const std::uint8_t id = car_id_byte(player);
    const std::uint8_t team = team_index(id);
    const std::string_view driver = driver_name(image, id);
    const std::string_view team_text = team_name(image, team);
    const std::string_view engine = engine_name(image, team);
    report_printf(" Car #%d, %sdriven by %.*s (%.*s - %.*s)\n",
                  static_cast<int>(car_number(image, id)), found_by_search ? "was " : "",
                  static_cast<int>(driver.size()), driver.data(), static_cast<int>(team_text.size()),
                  team_text.data(), static_cast<int>(engine.size()), engine.data());
    report_printf("  Power: %d BHP, weight %.0f kg, fuel laps: %.1f\n",
                  static_cast<int>((power_raw(player) * 25) >> 9), weight_lb(player) * 0.45359,
                  fuel_x64(player) * 0.015625);
    if (file.is_hotlap) {
        print_hotlap_times(lap_time_car);
    } else {
        print_saved_game_times(image, player);
    }
}

}  // namespace pitwise
