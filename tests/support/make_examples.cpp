// Writes the bundled example files: realistic hotlaps and saved games of
// both releases, made with the test-file builder.
//   pitwise_make_examples DIRECTORY
#include <cstdio>
#include <string>

#include "support/gp3_builder.hpp"

using namespace pitwise::testing;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    write_file(dir + "/hotlap-100.gp3", make_file(kKindHotlap, realistic_hotlap(Release::v100).bytes()));
    write_file(dir + "/hotlap-113.gp3", make_file(kKindHotlap, realistic_hotlap(Release::v113).bytes()));
    write_file(dir + "/race-100.gp3",
               make_file(kKindChampionship, realistic_saved_game(Release::v100).bytes()));
    ImageBuilder practice = realistic_saved_game(Release::v113);
    practice.track_index(5).race_type(0).session_mode(0x44).session_minutes(60).session_time_left(0x5A3)
        .weather_custom(0);
    practice.setup_slot(3, 5).selected_setup(2).record(2).leading_pair(8, 6).row_of_six({16, 15, 12, 10, 8, 5})
        .rear_front_balance(12).arb_indices(6, 2).lmh_setting(2).tyre_type(1);
    write_file(dir + "/qualifying-113.gp3", make_file(kKindQuickRace, practice.bytes()));
    return 0;
}
