// A league's season from the command line (pitwise --season): one season of
// round folders with every case the standings meet, written in each form and
// compared with the form kept beside the tests (tests/e2e/expected/season/);
// the places and points of other rules read from the CSV; the faults of the
// command line and a missing round.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "e2e/e2e_support.hpp"
#include "e2e/machine_output_support.hpp"
#include "support/record_check.hpp"

namespace pitwise::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kSpa = 12, kMonza = 13;

Bytes lap_file(std::int32_t track, const std::string& driver, std::uint32_t split1, std::uint32_t lap) {
    BoardLap wanted;
    wanted.track = track;
    wanted.driver = driver;
    wanted.split1 = split1;
    wanted.split2 = split1 + 38000;
    wanted.lap = lap;
    return make_file(kKindHotlap, board_hotlap(wanted).bytes());
}

constexpr char kZoe[] = "Zo\xEB [b]*Z*</b>";  // markup in Markdown, HTML and BBCode; a letter outside ASCII

// The season, round by round:
//   "week 1" (Spa): Ann first; Bob and Cat equal second (6 points each);
//     Dan fourth with the best first split; Zoë fifth.
//   "week2": Monza for three laps, Spa for Cat's (another track than the
//     round's); Ann's lap of week 1 sent again; Dan absent.
//   "week3" (Spa): Cat first, Zoë second, Bob third; Ann absent.
//   "week4": no ranked lap (a saved game, an empty file).
//   "week5": an empty folder.
// With the default rules Bob and Cat end equal on points, and Cat's first
// place puts her ahead.
struct Season {
    std::vector<std::string> folders;
    std::vector<NamedFile> files;  // named below their folders
};

Season league_season() {
    const Bytes ann_week1 = lap_file(kSpa, "Ann Aldo", 31100, 105100);
    Season season;
    season.folders = {"week 1", "week2", "week3", "week4", "week5"};
    season.files = {
        {"week 1/ann.gp3", ann_week1},
        {"week 1/bob.gp3", lap_file(kSpa, "Bob Brie", 31300, 105400)},
        {"week 1/cat.gp3", lap_file(kSpa, "Cat Cole", 31400, 105400)},
        {"week 1/dan.gp3", lap_file(kSpa, "Dan Dash", 30900, 106000)},
        {"week 1/zoe.gp3", lap_file(kSpa, kZoe, 31500, 106500)},
        {"week2/ann.gp3", lap_file(kMonza, "Ann Aldo", 26000, 84000)},
        {"week2/ann-old.gp3", ann_week1},
        {"week2/bob.gp3", lap_file(kMonza, "Bob Brie", 26100, 84500)},
        {"week2/cat.gp3", lap_file(kSpa, "Cat Cole", 31000, 104000)},
        {"week2/zoe.gp3", lap_file(kMonza, kZoe, 26200, 85000)},
        {"week3/bob.gp3", lap_file(kSpa, "Bob Brie", 31300, 105300)},
        {"week3/cat.gp3", lap_file(kSpa, "Cat Cole", 31000, 104900)},
        {"week3/zoe.gp3", lap_file(kSpa, kZoe, 31100, 105000)},
        {"week4/race.gp3", make_file(kKindChampionship, realistic_saved_game(Release::v113).bytes())},
        {"week4/empty.gp3", {}},
    };
    return season;
}

Bytes as_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

ToolRun run_season(const Season& season, const std::vector<std::string>& options,
                   const std::vector<std::string>& extra_folders = {}) {
    ScratchDir dir;
    for (const std::string& folder : season.folders) fs::create_directories(dir.file(folder));
    for (const NamedFile& f : season.files) {
        fs::create_directories(fs::path(dir.file(f.name)).parent_path());
        write_file(dir.file(f.name), f.bytes);
    }
    std::vector<std::string> arguments = {"--season"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), season.folders.begin(), season.folders.end());
    arguments.insert(arguments.end(), extra_folders.begin(), extra_folders.end());
    return run_tool(PITWISE_BINARY, arguments, dir.path());
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const fs::path kKept = fs::path(PITWISE_EXPECTED_DIR) / "season";

// A kept form as the tool writes it on this system: the rounds' files named
// with its separator between folder and name (kept with "/"), which Markdown
// escapes.
std::string on_this_system(std::string kept, const Season& season, bool markdown) {
#if defined(_WIN32)
    for (const std::string& folder : season.folders) {
        const std::string from = folder + "/";
        const std::string to = folder + (markdown ? "\\\\" : "\\");
        for (std::size_t at = kept.find(from); at != std::string::npos; at = kept.find(from, at + to.size())) {
            kept.replace(at, from.size(), to);
        }
    }
#else
    (void)season, (void)markdown;
#endif
    return kept;
}

// The rules of the kept forms: the worst three rounds dropped (so that some
// rounds with points are), a point for a round's best first split.
const std::vector<std::string> kKeptRules = {"--drop", "3", "--fastest-split", "1"};

TEST(Season, EachFormIsTheKeptOne) {
    const Season season = league_season();
    const struct {
        std::vector<std::string> options;
        const char* kept;
    } forms[] = {
        {{"--with-rounds", "--title", "Club league <2026>"}, "season.txt"},
        {{"--csv"}, "season.csv"},
        {{"--json"}, "season.jsonl"},
        {{"--markdown", "--with-rounds", "--title", "Club league <2026>"}, "season.md"},
        {{"--html", "--with-rounds", "--title", "Club league <2026>"}, "season.html"},
        {{"--bbcode", "--with-rounds", "--title", "Club league <2026>"}, "season.bbcode"},
        {{"--markdown"}, "season-standings.md"},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.kept);
        std::vector<std::string> options = kKeptRules;
        options.insert(options.end(), f.options.begin(), f.options.end());
        const ToolRun run = run_season(season, options);
        const bool markdown = fs::path(f.kept).extension() == ".md";
        EXPECT_EQ(run.out, on_this_system(read_text(kKept / f.kept), season, markdown));
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);  // files left out do not change it
    }
}

// The kept CSV and JSON Lines read as what they claim to be: a record per entrant.
TEST(Season, KeptCsvAndJsonLinesParse) {
    constexpr std::size_t kEntrants = 5;
    expect_csv_table(read_text(kKept / "season.csv"), kEntrants,
                     {{1, "entrant", "Ann Aldo"},
                      {1, "place_week_1", "1"},
                      {1, "place_week3", ""},
                      {2, "dropped_week3", "false"},
                      {3, "dropped_week3", "true"},
                      {5, "entrant", "Dan Dash"},
                      {5, "points_week_1", "4"}});
    const std::string json = read_text(kKept / "season.jsonl");
    expect_json_lines(json, kEntrants);
}

// "position entrant points", one a row, from the CSV.
std::vector<std::string> standings_of(const std::string& csv) {
    std::vector<std::string> standings;
    for (const auto& record : csv_records_by_name(csv)) {
        standings.push_back(record.at("position") + " " + record.at("entrant") + " " + record.at("points"));
    }
    return standings;
}

// The season's CSV under `rules` gives these standings, status 0.
void expect_standings(const Season& season, const std::vector<std::string>& rules,
                      const std::vector<std::string>& standings) {
    SCOPED_TRACE(::testing::PrintToString(rules));
    std::vector<std::string> options = {"--csv"};
    options.insert(options.end(), rules.begin(), rules.end());
    const ToolRun run = run_season(season, options);
    EXPECT_EQ(standings_of(run.out), standings) << run.out;
    EXPECT_EQ(run.status, 0);
}

TEST(Season, RulesFromTheCommandLine) {
    const Season season = league_season();
    const std::string zoe = "Zo\xC3\xAB [b]*Z*</b>";
    const struct {
        std::vector<std::string> rules;
        std::vector<std::string> standings;
    } cases[] = {
        // Bob 6 + 6 + 4 and Cat 6 + 10: equal, and Cat has a first place.
        {{}, {"1 Ann Aldo 20", "2 Cat Cole 16", "3 Bob Brie 16", "4 " + zoe + " 12", "5 Dan Dash 3"}},
        {{"--points=3,2,1"}, {"1 Ann Aldo 6", "2 Cat Cole 5", "3 Bob Brie 5", "4 " + zoe + " 3", "5 Dan Dash 0"}},
        // Each round ranked on every track: Cat's Spa lap of week 2 ranks first there.
        {{"--no-round-track"}, {"1 Cat Cole 26", "2 Ann Aldo 20", "3 Bob Brie 16", "4 " + zoe + " 12", "5 Dan Dash 3"}},
        {{"--drop", "4", "--fastest-split", "2"},
         {"1 Ann Aldo 12", "2 Cat Cole 12", "3 Bob Brie 6", "4 " + zoe + " 6", "5 Dan Dash 5"}},
        {{"--track", "monza"}, {"1 Ann Aldo 10", "2 Bob Brie 6", "3 " + zoe + " 4"}},
    };
    for (const auto& c : cases) expect_standings(season, c.rules, c.standings);
}

// Entrants across rounds as the board takes them within one: two senders who
// kept the seat's default name are two entrants by their folders in every
// round, a driver is matched by name, and a sender on no row is left out.
TEST(Season, EntrantsFileMatchesEntrantsAcrossRounds) {
    Season season;
    season.folders = {"r1", "r2"};
    season.files = {
        {"r1/ann/lap.gp3", lap_file(kSpa, "Player", 31000, 105000)},
        {"r1/bob/lap.gp3", lap_file(kSpa, "Player", 31100, 105500)},
        {"r1/cat/lap.gp3", lap_file(kSpa, "Cat Cole", 31200, 106000)},
        {"r2/bob/lap.gp3", lap_file(kMonza, "Player", 26000, 84000)},
        {"r2/ann/lap.gp3", lap_file(kMonza, "Player", 26100, 84500)},
        {"r2/eve/lap.gp3", lap_file(kMonza, "Player", 26200, 85000)},
        {"entrants.csv", as_bytes("entrant,driver,folder\nAnn,,ann\nBob,,bob\nCat,Cat Cole,\n")},
    };
    const struct {
        std::vector<std::string> rules;
        std::vector<std::string> standings;
    } cases[] = {
        // Bob and Ann: a first and a second place each; Bob's is the last round's first.
        {{"--entrants", "entrants.csv"}, {"1 Bob 16", "2 Ann 16", "3 Cat 4"}},
        // Each sender's folder, Eve's too: her third place in the last round puts her ahead of Cat.
        {{"--entrant-by", "folder"}, {"1 bob 16", "2 ann 16", "3 eve 4", "4 cat 4"}},
        // By the stored name Ann, Bob and Eve are one driver, "Player".
        {{}, {"1 Player 20", "2 Cat Cole 6"}},
    };
    for (const auto& c : cases) expect_standings(season, c.rules, c.standings);
    const ToolRun rounds = run_season(season, {"--with-rounds", "--entrants", "entrants.csv"});
    EXPECT_NE(rounds.out.find("           not on the entrants list (driver Player, folder eve)\n"),
              std::string::npos)
        << rounds.out;
    EXPECT_NE(rounds.out.find("Rules: every aid allowed; entrants: 3 on the list"), std::string::npos) << rounds.out;
}

// A round's folder that does not exist is a round with its one file left
// out: the standings are written, and the status is 1.
TEST(Season, MissingRoundIsStatusOne) {
    const ToolRun run = run_season(league_season(), {"--markdown", "--with-rounds"}, {"week6"});
    EXPECT_NE(run.out.find("# Round 6: week6\n\nRules: every aid allowed\n\nNo hotlap is ranked.\n\n## Left out\n\n"
                           "| File | Entrant | Reason |\n| :--- | :--- | :--- |\n"
                           "| week6 |  | cannot be read: could not open file 'week6': "),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
}

// A fault of the command line reads no file: one line and the usage line on
// standard error, nothing on standard output, status 2.
TEST(Season, FaultsOfTheOptions) {
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"--season", "--points", "10,6,,1", "r"},
         "pitwise: --points takes the points of places 1, 2, 3, ... as whole numbers separated by commas "
         "(10,6,4,3,2,1), not '10,6,,1'\n"},
        {{"--season", "--points=10,-6", "r"},
         "pitwise: --points takes the points of places 1, 2, 3, ... as whole numbers separated by commas "
         "(10,6,4,3,2,1), not '10,-6'\n"},
        {{"--season", "--points", "", "r"},
         "pitwise: --points takes the points of places 1, 2, 3, ... as whole numbers separated by commas "
         "(10,6,4,3,2,1), not ''\n"},
        {{"--season", "--points", "1234567890", "r"},
         "pitwise: --points takes the points of places 1, 2, 3, ... as whole numbers separated by commas "
         "(10,6,4,3,2,1), not '1234567890'\n"},
        {{"--season", "--drop", "one", "r"}, "pitwise: --drop takes a whole number of rounds (2), not 'one'\n"},
        {{"--season", "--fastest-split", "0.5", "r"},
         "pitwise: --fastest-split takes a whole number of points (1), not '0.5'\n"},
        {{"--season", "r", "--points"}, "pitwise: option '--points' needs a value\n"},
        {{"--board", "--drop", "1", "r"}, "pitwise: option '--drop' works with --season only\n"},
        {{"--csv", "--with-rounds", "r"}, "pitwise: option '--with-rounds' works with --season only\n"},
        {{"--season", "--board", "r"}, "pitwise: options '--board' and '--season' cannot go together\n"},
        {{"--results", "--season", "r"}, "pitwise: options '--results' and '--season' cannot go together\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const ToolRun run = run_on_files({}, c.arguments);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, error_lines(c.error + kUsage));
        EXPECT_EQ(run.status, 2);
    }
}

}  // namespace
}  // namespace pitwise::testing
