// The season (include/pitwise/season.hpp): the standings' arithmetic (points
// of a place, drops, countback) as tables of cases, the rounds' own reasons
// on entries made by hand, and the names of the per-round columns. The whole
// forms are kept beside the end-to-end tests (tests/e2e/expected/season/).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pitwise/season.hpp"

namespace pitwise {
namespace {

// The order of the two indices matters: when a round has equally many ranked laps on both tracks,
// the lower index, Spa, becomes the round's track.
constexpr std::int32_t kSpa = 12, kMonza = 13;

// ---- Standings from places and points ----------------------------------------

// A round as the standings take it: 0 for no lap, else the place and points.
struct Finish {
    std::uint32_t place = 0;
    std::uint32_t points = 0;
};

// Fills in only what the ranking takes as input. Position, total points and the dropped marks stay
// at their defaults for rank_standings to work out.
Standing entrant(const std::string& name, const std::vector<Finish>& finishes) {
    Standing standing;
    standing.entrant = name;
    for (const Finish& finish : finishes) {
        RoundResult result;
        if (finish.place != 0) {
            result.place = finish.place;
            result.points = finish.points;
        }
        // A round without a lap is still pushed, as a default result, so that index i means the
        // same round for every entrant. The last-round tie-break and the dropped marks depend on
        // that.
        standing.rounds.push_back(result);
    }
    return standing;
}

struct Expected {
    std::string entrant;
    std::uint32_t position;
    std::uint64_t points;
    std::string dropped;  // a character per round: 'd' dropped, '.' counted or no lap
};

// One string for all rounds lets a single comparison check them, and a mismatch prints the whole
// pattern.
std::string dropped_marks(const Standing& standing) {
    std::string marks;
    for (const RoundResult& result : standing.rounds) marks += result.dropped ? 'd' : '.';
    return marks;
}

// Entrants are ordered by points after drops, then by number of first places, second places and so
// on, then by the place in the last round. Those still equal share a position and keep their input
// order, so the positions can run 1, 2, 2, 4. In the worked example all three have 16 points and
// one win; Cat leads with two second places, one of them in a dropped round, and Ann beats Bob by
// the third place in her dropped round.
TEST(SeasonStandings, DropsTotalsAndCountback) {
    const struct {
        const char* what;
        std::vector<Standing> entrants;
        // Rounds to leave out per entrant. A round without a lap uses up a drop first and gets no
        // mark, then the lowest scores go, the earlier of equals first. With drop 2, scores of 0,
        // 6, no lap and 10 lose the missing lap and the 0, leaving 16 and the marks "d...". At
        // least one round stays counted: a drop of 5 over two rounds still keeps the better one.
        std::size_t drop;
        std::vector<Expected> expected;
    } cases[] = {
        {"totals order; equal entrants keep the order given; a round without a lap scores nothing",
         {entrant("A", {{2, 6}, {0, 0}}), entrant("B", {{1, 10}, {1, 10}}), entrant("C", {{3, 4}, {3, 4}})},
         0,
         {{"B", 1, 20, ".."}, {"C", 2, 8, ".."}, {"A", 3, 6, ".."}}},
        {"countback, first depth: more first places",
         {entrant("A", {{2, 6}, {2, 6}, {2, 6}}), entrant("B", {{1, 10}, {4, 3}, {4, 3}}),
          entrant("C", {{3, 4}, {3, 4}, {1, 10}})},
         0,
         {{"C", 1, 18, "..."}, {"A", 2, 18, "..."}, {"B", 3, 16, "..."}}},
        {"countback, second depth: equal wins, more second places",
         {entrant("A", {{1, 10}, {3, 4}, {3, 4}}), entrant("B", {{1, 10}, {2, 6}, {9, 2}})},
         0,
         {{"B", 1, 18, "..."}, {"A", 2, 18, "..."}}},
        {"countback, third depth, and a place more counts as more of that place",
         {entrant("A", {{1, 4}, {2, 4}, {0, 0}}), entrant("B", {{2, 4}, {1, 4}, {5, 0}}),
          entrant("C", {{1, 4}, {2, 0}, {3, 4}})},
         0,
         {{"C", 1, 8, "..."}, {"B", 2, 8, "..."}, {"A", 3, 8, "..."}}},
        {"then the better place in the last round; no lap there is no place",
         {entrant("A", {{1, 10}, {0, 0}, {2, 6}}), entrant("B", {{2, 6}, {1, 10}, {0, 0}}),
          entrant("C", {{2, 6}, {0, 0}, {1, 10}})},
         0,
         {{"C", 1, 16, "..."}, {"A", 2, 16, "..."}, {"B", 3, 16, "..."}}},
        {"still equal: the position is shared and the next one skipped",
         {entrant("A", {{1, 10}, {2, 6}}), entrant("B", {{2, 6}, {2, 6}}), entrant("C", {{2, 6}, {1, 10}}),
          entrant("D", {{1, 10}, {2, 6}})},
         0,
         {{"C", 1, 16, ".."}, {"A", 2, 16, ".."}, {"D", 2, 16, ".."}, {"B", 4, 12, ".."}}},
        {"drop 1: the round without a lap goes first, unmarked",
         {entrant("A", {{1, 10}, {0, 0}, {3, 4}}), entrant("B", {{2, 6}, {1, 10}, {2, 6}})},
         1,
         {{"B", 1, 16, "d.."}, {"A", 2, 14, "..."}}},
        {"drop 2: the fewest points go, of equal points the earlier round",
         {entrant("A", {{3, 4}, {1, 10}, {3, 4}, {2, 6}}), entrant("B", {{7, 0}, {2, 6}, {0, 0}, {1, 10}})},
         2,
         {{"A", 1, 16, "d.d."}, {"B", 2, 16, "d..."}}},
        {"a dropped round still counts back: its first place splits the tie",
         {entrant("A", {{2, 6}, {2, 6}, {4, 3}}), entrant("B", {{2, 6}, {2, 6}, {1, 0}})},
         1,
         {{"B", 1, 12, "..d"}, {"A", 2, 12, "..d"}}},
        {"the README's worked example: three rounds, drop 1, all on 16 points",
         {entrant("Ann", {{1, 10}, {3, 4}, {2, 6}}), entrant("Bob", {{2, 6}, {1, 10}, {0, 0}}),
          entrant("Cat", {{2, 6}, {2, 6}, {1, 10}})},
         1,
         {{"Cat", 1, 16, "d.."}, {"Ann", 2, 16, ".d."}, {"Bob", 3, 16, "..."}}},
        {"a drop of all rounds or more still counts the best one",
         {entrant("A", {{2, 6}, {1, 10}}), entrant("B", {{3, 4}, {0, 0}})},
         5,
         {{"A", 1, 10, "d."}, {"B", 2, 4, ".."}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Standing> standings = rank_standings(c.entrants, c.drop);
        // Fatal on a mismatch, because the loop below indexes both lists by the same i.
        ASSERT_EQ(standings.size(), c.expected.size());
        for (std::size_t i = 0; i < standings.size(); ++i) {
            SCOPED_TRACE(c.expected[i].entrant);
            EXPECT_EQ(standings[i].entrant, c.expected[i].entrant);
            EXPECT_EQ(standings[i].position, c.expected[i].position);
            EXPECT_EQ(standings[i].points, c.expected[i].points);
            EXPECT_EQ(dropped_marks(standings[i]), c.expected[i].dropped);
        }
    }
}

// Places count from 1, so place 1 takes the first element of the list. A place past its end scores
// 0, and so does place 0, which has no element before the first to refer to. The huge place checks
// that the bounds test holds for values above the signed 32-bit range.
TEST(SeasonStandings, PointsOfAPlace) {
    const std::vector<std::uint32_t> points = {10, 6, 4, 3, 2, 1};
    const struct {
        std::uint32_t place, points;
    } cases[] = {{1, 10}, {2, 6}, {6, 1}, {7, 0}, {4000000000u, 0}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(place_points(points, c.place), c.points) << c.place;
    // With an empty list even the winner scores nothing.
    EXPECT_EQ(place_points({}, 1), 0u);
}

// ---- Rounds of entries made by hand --------------------------------------------

// A hotlap on Monza that the board may rank, its image named by `image`.
BoardEntry hotlap(const std::string& file, const std::string& driver, std::uint32_t lap_ms,
                  std::string_view image = {}, std::int32_t track = kMonza, std::uint32_t split1 = 30000) {
    BoardEntry entry;
    entry.file = file;
    entry.kind = EntryKind::hotlap;
    // The digest is just the leading bytes of the name, padded with zeros, so two entries count as
    // the same lap exactly when these bytes agree. Names used as images must therefore differ
    // within the digest's length. Without an explicit image the file name is used, which keeps
    // differently named files apart.
    ImageDigest digest{};
    const std::string_view name = image.empty() ? std::string_view(file) : image;
    for (std::size_t i = 0; i < name.size() && i < digest.size(); ++i) digest[i] = static_cast<std::uint8_t>(name[i]);
    entry.image_digest = digest;
    entry.reported = true;
    entry.track_index = track;
    entry.release = 113;
    entry.driver = driver;
    entry.lap_ms = lap_ms;
    // The second split is a running time, 30000 ms after the first, so changing split1 moves both.
    entry.splits = Splits{split1, split1 + 30000};
    entry.aids_in_use = 0;
    return entry;
}

// Each file of a round and its place: "#2", or the reason's code.
std::map<std::string, std::string> places(const Board& board) {
    // An entry that is neither ranked nor left out is missing from the map, so comparing whole
    // maps also catches an entry the board lost. File names must be unique within a round, as a
    // repeated one would overwrite the earlier result.
    std::map<std::string, std::string> result;
    for (const TrackTable& track : board.tracks) {
        for (const RankedLap& lap : track.laps) result[board.entries[lap.entry].file] = std::string("#").append(std::to_string(lap.position));
    }
    for (const LeftOut& left_out : board.left_out) {
        result[board.entries[left_out.entry].file] = std::string(left_out_code(left_out.reason));
    }
    return result;
}

TEST(SeasonRounds, EachRoundOnOneTrackAndEachLapInOneRound) {
    std::vector<SeasonRound> rounds(2);
    rounds[0] = {"r1", {hotlap("a1", "Ann", 90000), hotlap("b1", "Bob", 91000), hotlap("a1-again", "Ann", 90000, "a1")}};
    // a2 carries the image of a1 under another file name and with another lap time: the digest
    // alone makes it the same lap. It has to be taken out before the track is chosen, otherwise
    // Monza would have three laps against Spa's two and win the round.
    rounds[1] = {"r2",
                 {hotlap("a2", "Ann", 95000, "a1"), hotlap("b2", "Bob", 80000, {}, kSpa), hotlap("c2", "Cy", 92000),
                  hotlap("d2", "Di", 93000), hotlap("e2", "Ed", 81000, {}, kSpa)}};
    const Season season = rank_season(std::move(rounds), SeasonRules{});
    EXPECT_EQ(places(season.rounds[0].board),
              (std::map<std::string, std::string>{{"a1", "#1"}, {"b1", "#2"}, {"a1-again", "same_lap"}}));
    // Monza holds two ranked laps (Ann's is round 1's), Spa two: of equal counts the game's first track, Spa.
    EXPECT_EQ(season.rounds[1].track, kSpa);
    EXPECT_EQ(places(season.rounds[1].board),
              (std::map<std::string, std::string>{{"a2", "earlier_round_lap"}, {"b2", "#1"}, {"c2", "another_round_track"},
                                                  {"d2", "another_round_track"}, {"e2", "#2"}}));
    const Board& second = season.rounds[1].board;
    for (const LeftOut& left_out : second.left_out) {
        // The text for a2 names the earlier round by its number, 1, and the file there that holds
        // the lap, which goes beyond what the reason code says.
        const std::string text = left_out_text(second, left_out);
        if (second.entries[left_out.entry].file == "a2") EXPECT_EQ(text, "same lap as round 1's a1");
        else EXPECT_EQ(text, "another track than this round's (Spa-Francorchamps)");
    }
}

TEST(SeasonRounds, PointsSharedByEqualPlacesAndTheFastestSplit) {
    SeasonRules rules;
    rules.points = {5, 3, 1};
    // Two extra points for the fastest first split, given in full to each entrant who shares it.
    // Bob and Cy both have 30000, so Bob gets 5 + 2 = 7 and Cy 1 + 2 = 3. Ann, at 30100, keeps her
    // 5.
    rules.fastest_split = 2;
    std::vector<SeasonRound> rounds(1);
    rounds[0] = {"r1",
                 {hotlap("a", "Ann", 90000, {}, kMonza, 30100), hotlap("b", "Bob", 90000, {}, kMonza, 30000),
                  hotlap("c", "Cy", 91000, {}, kMonza, 30000), hotlap("d", "Di", 92000, {}, kMonza, 31000)}};
    const Season season = rank_season(std::move(rounds), rules);
    // Ann and Bob tie on 90000 ms, so both take place 1 and its full points; place 2 is skipped
    // and Cy takes the points of place 3. Place 4 lies beyond the three-entry points list. The
    // bonus lifts Bob above Ann in the standings without changing their shared place in the round.
    const struct {
        const char* entrant;
        std::uint32_t position, place, points;
    } expected[] = {{"Bob", 1, 1, 7}, {"Ann", 2, 1, 5}, {"Cy", 3, 3, 3}, {"Di", 4, 4, 0}};
    ASSERT_EQ(season.standings.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].entrant);
        EXPECT_EQ(season.standings[i].entrant, expected[i].entrant);
        EXPECT_EQ(season.standings[i].position, expected[i].position);
        EXPECT_EQ(season.standings[i].rounds.at(0).place, expected[i].place);
        EXPECT_EQ(season.standings[i].rounds.at(0).points, expected[i].points);
    }
}

TEST(SeasonRounds, WithoutOneTrackEachTrackScoresOnItsOwn) {
    SeasonRules rules;
    // With the rule off no track is chosen for the round, and no lap is left out for being on
    // another track. An entrant's points from each track add up within the one round.
    rules.round_track = false;
    std::vector<SeasonRound> rounds(1);
    rounds[0] = {"double", {hotlap("a-monza", "Ann", 90000), hotlap("b-monza", "Bob", 89000),
                            hotlap("a-spa", "Ann", 100000, {}, kSpa)}};
    const Season season = rank_season(std::move(rounds), rules);
    EXPECT_FALSE(season.rounds[0].track);
    ASSERT_EQ(season.standings.size(), 2u);
    EXPECT_EQ(season.standings[0].entrant, "Ann");  // 6 at Monza and 10 at Spa
    EXPECT_EQ(season.standings[0].points, 16u);
    EXPECT_EQ(season.standings[0].rounds[0].place, 1u);  // the better of her places
    EXPECT_EQ(season.standings[1].points, 10u);
}

TEST(SeasonRounds, NameIsTheFoldersLastPart) {
    // Trailing separators are stripped before the last part is taken. '/' always separates, the
    // backslash only when it is the separator passed in. A folder of nothing but "/" is kept as it
    // is, since stripping it would leave an empty name.
    const struct {
        const char* folder;
        char separator;
        const char* name;
    } cases[] = {
        {"week1", '/', "week1"},
        {"leagues/week 1/", '/', "week 1"},
        {"a//b//", '/', "b"},
        {"C:\\league\\week2\\", '\\', "week2"},
        {"mixed\\a/b", '\\', "b"},
        {"back\\slash", '/', "back\\slash"},  // no separator but '/'
        {"/", '/', "/"},
        {"", '/', ""},
    };
    for (const auto& c : cases) EXPECT_EQ(round_name(c.folder, c.separator), c.name) << c.folder;
}

TEST(SeasonColumns, RoundNamesMadeSafe) {
    // Letters become lower case, each run of other characters but digits becomes one underscore,
    // and underscores at the ends go. The two UTF-8 bytes of the u-umlaut thus give a single
    // underscore. If nothing is left, the name is "round" plus the round's number.
    const struct {
        const char* name;
        std::size_t number;
        const char* column;
    } cases[] = {{"week1", 1, "week1"}, {"Week 1 (Monza)", 1, "week_1_monza"}, {"--a..b--", 2, "a_b"},
                 {"N\xC3\xBCrburgring", 3, "n_rburgring"}, {"???", 4, "round4"}, {"", 5, "round5"}};
    for (const auto& c : cases) EXPECT_EQ(season_column_name(c.name, c.number), c.column) << c.name;

    // All three names reduce to w_1, which would give duplicate columns, so the later rounds get
    // _2 and _3 appended in order. Rounds without entries are named as well.
    std::vector<SeasonRound> rounds = {{"w 1", {}}, {"W-1", {}}, {"w_1", {}}};
    const Season season = rank_season(std::move(rounds), SeasonRules{});
    EXPECT_EQ(season.rounds[0].column_name, "w_1");
    EXPECT_EQ(season.rounds[1].column_name, "w_1_2");
    EXPECT_EQ(season.rounds[2].column_name, "w_1_3");
}

}  // namespace
}  // namespace pitwise
