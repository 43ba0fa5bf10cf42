// Facts records built by hand, for the tests of the writers: a complete
// race and a complete hotlap, every section filled with values a test can
// look for, and ways into their parts for the tests that change them.
#pragma once

#include <string>

#include "pitwise/facts.hpp"

namespace pitwise::testing {
// The fixtures are named as testing::race_facts and so on; a test that uses
// many of them takes them all with `using namespace testing::record_fixtures;`.
inline namespace record_fixtures {

// A saved game of a race (as examples/race-100.gp3 holds it): 1.00, track
// 14 (its name in ISO 8859-1), a race result, a qualifying time, the
// fastest lap with splits, a six-stop automatic pit strategy, and the image
// digest 0123456789abcdeffedcba9876543210.
FileFacts race_facts();

// A 1.13 hotlap: unlimited practice, realistic weather, car 7, its lap
// with splits, no pit strategy, and the image digest 00ff00ff...
FileFacts hotlap_facts();

// A refused file.
FileFacts refused_facts(RefusalKind kind, int error_number = 0);

// The parts of a reported file's record (the test fails when it has none).
ReportFacts& report_of(FileFacts& facts);
CarFacts& car_of(FileFacts& facts);
HotlapTimes& hotlap_times_of(FileFacts& facts);
SavedGameTimes& saved_game_times_of(FileFacts& facts);
RaceResult& race_result_of(FileFacts& facts);

}  // namespace record_fixtures
}  // namespace pitwise::testing
