#include "cli/output.hpp"
#include "image/game_image.hpp"
#include "report/name_tables.hpp"
#include "report/report.hpp"

namespace pitwise {

void print_report(const LoadedFile& file) {
    const GameImage image = file.image_view();
    const PlayerCars cars = resolve_player_cars(image);
    const std::optional<CarRecord>& player = file.is_hotlap ? cars.block1 : cars.block0;
    const std::uint8_t mode = session_mode(image);
    const int started = session_started(image);

    report_printf(" GP3 %.2f  %s for %s\n", file.version * 0.01,
                  file.is_hotlap ? "Hotlap" : "Saved game", track_name(track_index(image)));
    report_printf("  Level: %s %c      Frame rate: %.1f FPS\n", level_name(level(image)),
                  level_variant_char(level_variant(image)), frame_rate(image));

    report_printf("  Race type: %s   Session: %s", race_type_name(race_type(image)),
                  session_name(mode));
    if (mode == kSessionRace) {
        report_printf(" (%d%%, ", static_cast<int>(race_distance_percent(image)));
        if (!player && started) report_printf("%d/", static_cast<int>(race_laps_done(image)));
        report_printf("%d laps)", static_cast<int>(race_laps_total(image)));
    } else if (mode != kSessionUnlimitedPractice) {
        report_printf(" (%d mins; %x left)", static_cast<int>(session_minutes(image)),
                      static_cast<unsigned>(session_time_left(image)));
    }
    report_printf("\n");

    report_printf("  Weather type: %s", weather_custom(image) ? "Custom" : "Realistic");
    if (weather_custom(image)) {
        report_printf("   Probability of rain: %d%%", static_cast<int>(rain_probability(image)));
    }
    report_printf("\n");

    if (!started) {
        report_printf("  Session has not been started yet\n");
        return;
    }
    if (!player) {
        report_printf("  Player's car not found\n");
        return;
    }
    print_player_car(file, *player, cars.block0, cars.found_by_search);
    print_controller_report(file, *player);
    report_printf("  Setup:\n");
    print_setup_report(file, *player);
}

}  // namespace pitwise
