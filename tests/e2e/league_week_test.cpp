// An organiser's league week from the command line: per-sender folders with
// two entrants under one stored name, look-alike names, an entrants file
// with an unknown sender, a broken lap, a rule the league sets, files that
// are no hotlaps, hidden files, a name that is missing. Each form of the
// board is compared with the one kept beside the tests
// (tests/e2e/expected/week/); the cases around it check one thing each.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "e2e/e2e_support.hpp"
#if !defined(_WIN32)
#include "support/attached_run.hpp"
#endif

namespace pitwise::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kSpa = 12, kMonza = 13;
constexpr std::uint16_t kPro = 3, kAce = 4;

struct WeekLap {
    std::string driver;
    std::int32_t track = kMonza;
    std::uint32_t split1 = 26000, split2 = 55000, lap = 84000;
    std::uint16_t level = kAce;
};

Bytes week_file(const WeekLap& wanted) {
    BoardLap lap;
    lap.track = wanted.track;
    lap.driver = wanted.driver;
    lap.split1 = wanted.split1;
    lap.split2 = wanted.split2;
    lap.lap = wanted.lap;
    ImageBuilder image = board_hotlap(lap);
    image.level(wanted.level);
    return make_file(kKindHotlap, image.bytes());
}

// Each file's place as the CSV gives it: "#<position> <entrant>", or the reason's code.
std::map<std::string, std::string> places(const std::string& csv) {
    std::map<std::string, std::string> result;
    const std::vector<std::vector<std::string>> rows = csv_table_rows(csv);
    if (rows.empty()) return result;
    const std::vector<std::string>& header = rows.at(0);
    const auto column = [&header](const std::string& name) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& cells = rows[r];
        const std::string& position = cells.at(column("position"));
        result[cells.at(column("file"))] =
            position.empty() ? cells.at(column("reason_code")) : "#" + position + " " + cells.at(column("entrant"));
    }
    return result;
}

#if !defined(_WIN32)  // folders walked with '/' between names, POSIX files
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_text(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The week's folder, "week" in a scratch folder, with an entrants file and a
// rules file beside it.
struct Week {
    ScratchDir dir;
    Week() {
        const std::vector<NamedFile> files = {
            // Two entrants who both kept the seat's default name, each in his own folder.
            {"week/alice/monza.gp3", week_file({"Player", kMonza, 26000, 55000, 84000})},
            {"week/bob/monza.gp3", week_file({"Player", kMonza, 26100, 55100, 84500})},
            // One driver, and look-alikes of his name: a no-break space, a soft hyphen, a tab, a leading blank.
            {"week/carl/spa.gp3", week_file({"Gia Greystone", kSpa, 31000, 70000, 105000})},
            {"week/carl/spa-again.gp3", week_file({"Gia\xA0Greystone", kSpa, 31100, 70100, 105100})},
            {"week/carl/spa-tab.gp3", week_file({" Gia\tGrey\xADstone", kSpa, 31000, 70000, 105000})},
            // A sender the entrants file does not know.
            {"week/zed/monza.gp3", week_file({"Zed Zero", kMonza, 25000, 54000, 83000})},
            // A lap of 0:00.001 after splits of 0:30 and 1:00: its times cannot be.
            {"week/dana/monza.gp3", week_file({"Dana Dash", kMonza, 30000, 60000, 1})},
            // The league races at Ace.
            {"week/erin/monza.gp3", week_file({"Erin Early", kMonza, 26050, 55050, 84200, kPro})},
            {"week/erin/my lap.zip", Bytes{'P', 'K', 3, 4}},
            {"week/erin/notes.txt", Bytes{'h', 'i'}},
            // What archivers and systems leave behind.
            {"week/.DS_Store", Bytes{0}},
            {"week/__MACOSX/erin/._monza.gp3", Bytes{0}},
        };
        for (const NamedFile& file : files) {
            fs::create_directories(fs::path(dir.file(file.name)).parent_path());
            write_file(dir.file(file.name), file.bytes);
        }
        write_text(dir.file("entrants.csv"),
                   "# entrant,driver,folder\n"
                   "entrant,driver,folder\n"
                   "Alice A,,alice\n"
                   "Bob B,Player,bob\n"
                   "Carl C,Gia Greystone,\n"
                   "Dana D,,dana\n"
                   "Erin E,Erin Early,erin\n");
        write_text(dir.file("league.rules"),
                   "# League rules, kept beside the week's files\n"
                   "--entrants entrants.csv\n"
                   "--require level=Ace\n"
                   "\n"
                   "--title=League week 3 - Monza and Spa\n");
    }
};

ToolRun run_week(const Week& week, const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"--board"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"-r", "--", "week", "week/nobody.gp3"});
    return run_tool(PITWISE_BINARY, arguments, week.dir.path());
}

TEST(LeagueWeek, EachFormIsTheKeptOne) {
    const Week week;
    const struct {
        const char* form;  // the option, none for the text
        const char* kept;
    } forms[] = {{nullptr, "week.txt"},      {"--csv", "week.csv"},   {"--json", "week.jsonl"},
                 {"--markdown", "week.md"}, {"--html", "week.html"}, {"--bbcode", "week.bbcode"}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.kept);
        std::vector<std::string> options = {"--rules", "league.rules"};
        if (f.form != nullptr) options.push_back(f.form);
        const ToolRun run = run_week(week, options);
        EXPECT_EQ(run.out, read_text(fs::path(PITWISE_EXPECTED_DIR) / "week" / f.kept));
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 1);  // week/nobody.gp3 is named and missing: its row, then status 1
    }
}

// Who counts, by each way of naming entrants.
TEST(LeagueWeek, EntrantsByListFolderOrStoredName) {
    const Week week;
    const struct {
        std::vector<std::string> options;
        std::map<std::string, std::string> some_places;
    } cases[] = {
        // By the stored name, the two "Player" laps compete: Bob's is no longer his own.
        // The look-alike names are one driver; of his equal best laps the first met counts.
        {{}, {{"week/alice/monza.gp3", "#2 Player"}, {"week/bob/monza.gp3", "not_best"},
              {"week/carl/spa-tab.gp3", "#1 Gia Greystone"}, {"week/carl/spa.gp3", "not_best"},
              {"week/carl/spa-again.gp3", "not_best"}, {"week/zed/monza.gp3", "#1 Zed Zero"}}},
        // By the first folder, each sender is an entrant.
        {{"--entrant-by", "folder"},
         {{"week/alice/monza.gp3", "#2 alice"}, {"week/bob/monza.gp3", "#4 bob"}, {"week/zed/monza.gp3", "#1 zed"},
          {"week/carl/spa-tab.gp3", "#1 carl"}}},
        // By the list, an unknown sender is left out.
        {{"--entrants", "entrants.csv"},
         {{"week/alice/monza.gp3", "#1 Alice A"}, {"week/bob/monza.gp3", "#3 Bob B"},
          {"week/zed/monza.gp3", "not_entrant"}, {"week/carl/spa-tab.gp3", "#1 Carl C"},
          {"week/dana/monza.gp3", "implausible"}, {"week/erin/my lap.zip", "not_gp3_file"},
          {"week/erin/notes.txt", "not_gp3_file"}, {"week/nobody.gp3", "cannot_be_read"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        std::vector<std::string> options = c.options;
        options.push_back("--csv");
        const ToolRun run = run_week(week, options);
        const std::map<std::string, std::string> got = places(run.out);
        for (const auto& [file, place] : c.some_places) {
            EXPECT_EQ(got.count(file) ? got.at(file) : "(no row)", place) << file;
        }
        EXPECT_EQ(run.status, 1);
    }
}

// A name from two folders is worth a check line, in every form people read.
TEST(LeagueWeek, ANameFromTwoFoldersIsChecked) {
    const Week week;
    const std::string line = "Check: the driver name Player comes from more than one folder (alice, bob): give each";
    for (const char* form : {"--markdown", "--bbcode", "--html"}) {
        SCOPED_TRACE(form);
        EXPECT_NE(run_week(week, {form}).out.find(line), std::string::npos);
    }
    EXPECT_NE(run_week(week, {}).out.find(line), std::string::npos);
}

// What the file column shows, and which files left out are listed.
TEST(LeagueWeek, FileNamesAndLeftOutList) {
    const Week week;
    const ToolRun base = run_week(week, {"--file-names", "base", "--csv"});
    EXPECT_NE(base.out.find("\r\nmonza.gp3,Monza,1,"), std::string::npos) << base.out;
    EXPECT_EQ(base.out.find("week/alice"), std::string::npos) << base.out;  // no inbox path is published
    const ToolRun none = run_week(week, {"--file-names=none"});
    EXPECT_EQ(none.out.find("monza.gp3"), std::string::npos) << none.out;
    EXPECT_NE(none.out.find("not this driver's best\n"), std::string::npos) << none.out;

    const ToolRun all = run_week(week, {"--csv"});
    const ToolRun problems = run_week(week, {"--left-out", "problems", "--csv"});
    EXPECT_NE(all.out.find(",not_best,"), std::string::npos);
    EXPECT_EQ(problems.out.find(",not_best,"), std::string::npos) << problems.out;
    EXPECT_NE(problems.out.find(",not_gp3_file,"), std::string::npos) << problems.out;
    const ToolRun problems_text = run_week(week, {"--left-out", "problems"});
    EXPECT_NE(problems_text.out.find("\n3 more laps are left out as not their driver's best\n"), std::string::npos)
        << problems_text.out;
    const ToolRun listed_none = run_week(week, {"--left-out", "none"});
    EXPECT_EQ(listed_none.out.find("Left out"), std::string::npos) << listed_none.out;
    EXPECT_NE(listed_none.out.find("2 hidden files and folders passed over"), std::string::npos) << listed_none.out;
}

#endif

// Every operator of --require on a field of numbers and one of text.
TEST(LeagueWeek, RequireEveryOperator) {
    ScratchDir dir;
    write_file(dir.file("ace.gp3"), week_file({"Ann Ace", kMonza, 26000, 55000, 84000, kAce}));
    write_file(dir.file("pro.gp3"), week_file({"Pat Pro", kMonza, 26000, 55000, 84500, kPro}));
    const struct {
        const char* rule;
        const char* ace;  // the place of each file
        const char* pro;
    } cases[] = {
        // Text in any case, in the order of its letters ("ace" < "pro" < "semi").
        {"level=Ace", "#1", "rule_not_met"},        {"level=ACE", "#1", "rule_not_met"},
        {"level!=Ace", "rule_not_met", "#1"},       {"level<Pro", "#1", "rule_not_met"},
        {"level <= Pro", "#1", "#2"},               {"level>Ace", "rule_not_met", "#1"},
        {"level>=pro", "rule_not_met", "#1"},       {"lap_time_ms<84500", "#1", "rule_not_met"},
        {"lap_time_ms<=84500", "#1", "#2"},         {"lap_time_ms=84000", "#1", "rule_not_met"},
        {"lap_time_ms!=84000", "rule_not_met", "#1"}, {"lap_time_ms>84000", "rule_not_met", "#1"},
        {"lap_time_ms>=84000", "#1", "#2"},         {"frame_rate>=25", "#1", "#2"},
        {"power_bhp<=700", "rule_not_met", "rule_not_met"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        const ToolRun run = run_tool(PITWISE_BINARY, {"--board", "--csv", "--require", c.rule, "ace.gp3", "pro.gp3"},
                                     dir.path());
        std::map<std::string, std::string> got = places(run.out);
        for (auto& [file, place] : got) place = place.substr(0, place.find(' '));
        EXPECT_EQ(got["ace.gp3"], c.ace);
        EXPECT_EQ(got["pro.gp3"], c.pro);
        EXPECT_EQ(run.status, 0);
    }
    const ToolRun text = run_tool(PITWISE_BINARY, {"--board", "--require", "level=Ace", "pro.gp3"}, dir.path());
    EXPECT_NE(text.out.find("rule not met: level is Pro (level=Ace required)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Rules: every aid allowed; level=Ace"), std::string::npos) << text.out;
}

// An argument that begins with "-" is a file's name only after "--", outside the text report.
TEST(LeagueWeek, DashNamedFiles) {
    ScratchDir dir;
    write_file(dir.file("-Jos fastest.gp3"), week_file({"Jos", kMonza}));
    const ToolRun refused = run_tool(PITWISE_BINARY, {"--board", "-Jos fastest.gp3"}, dir.path());
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, error_lines("pitwise: unknown option '-Jos fastest.gp3' (to read a file of that name, put "
                                       "-- before the file names)\n" + kUsage));
    EXPECT_EQ(refused.status, 2);
    const ToolRun read = run_tool(PITWISE_BINARY, {"--board", "--csv", "--", "-Jos fastest.gp3"}, dir.path());
    EXPECT_EQ(places(read.out)["'-Jos fastest.gp3"], "#1 Jos");  // a spreadsheet never reads the cell as a formula
    EXPECT_EQ(read.status, 0);
    // The text report keeps passing unknown one-letter options over, and says so when a file has the name.
    const ToolRun text = run_tool(PITWISE_BINARY, {"-Jos fastest.gp3", "-x"}, dir.path());
    EXPECT_EQ(text.out, kBanner);
    EXPECT_EQ(text.err, error_lines("pitwise: '-Jos fastest.gp3' is taken for an option and ignored (to read the "
                                    "file of that name, put -- before the file names)\n"));
    EXPECT_EQ(text.status, 0);
}

#if !defined(_WIN32)  // folders walked with '/' between names, POSIX files
// A folder holding only an archive is no empty board; a folder named that is not there gives status 1.
TEST(LeagueWeek, NothingDroppedWithoutAWord) {
    ScratchDir dir;
    write_text(dir.file("inbox/my lap.zip"), "PK");
    const ToolRun zip = run_tool(PITWISE_BINARY, {"--board", "-r", "inbox"}, dir.path());
    EXPECT_NE(zip.out.find("inbox/my lap.zip  "), std::string::npos) << zip.out;
    EXPECT_NE(zip.out.find("  not a .gp3 file: unpack it first\n"), std::string::npos) << zip.out;
    EXPECT_EQ(zip.status, 0);
    const ToolRun gone = run_tool(PITWISE_BINARY, {"--board", "-r", "no-such-folder"}, dir.path());
    EXPECT_NE(gone.out.find("  cannot be read: could not open file 'no-such-folder'"), std::string::npos) << gone.out;
    EXPECT_EQ(gone.status, 1);
}

// A pipe is never read: not named, and not met by the walk. It was made
// before the run, so the walk meets it as the file that replaced a listed
// one would be met; without a writer an open that blocked would hang.
TEST(LeagueWeek, APipeIsNoFileAndNoHang) {
    ScratchDir dir;
    fs::create_directories(dir.file("week/sam"));
    ASSERT_EQ(mkfifo(dir.file("week/sam/monza.gp3").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.file("named.gp3").c_str(), 0600), 0);
    const ToolRun walked = run_tool(PITWISE_BINARY, {"--board", "--csv", "-r", "week", "--", "named.gp3"}, dir.path());
    const std::map<std::string, std::string> got = places(walked.out);
    EXPECT_EQ(got.count("week/sam/monza.gp3") ? got.at("week/sam/monza.gp3") : "", "cannot_be_read") << walked.out;
    EXPECT_NE(walked.out.find("could not read file 'named.gp3': Illegal seek"), std::string::npos) << walked.out;
    const ToolRun text = run_tool(PITWISE_BINARY, {"named.gp3"}, dir.path());
    EXPECT_EQ(text.out, kBanner + file_header("named.gp3") + "*** could not read file 'named.gp3': Illegal seek\n");
}

// A folder that can be listed but not searched is a row with the system's message.
TEST(LeagueWeek, AnUnsearchableFolderHasItsRow) {
    if (geteuid() == 0) GTEST_SKIP() << "run as root, where a folder's permissions do not stop a search";
    ScratchDir dir;
    write_file(dir.file("week/locked/lap.gp3"), week_file({"Lou Locked"}));
    ASSERT_EQ(chmod(dir.file("week/locked").c_str(), 0400), 0);  // may be listed, not searched
    const ToolRun run = run_tool(PITWISE_BINARY, {"--board", "-r", "week"}, dir.path());
    chmod(dir.file("week/locked").c_str(), 0700);
    EXPECT_NE(run.out.find("week/locked  cannot be read: could not open file 'week/locked': Permission denied"),
              std::string::npos)
        << run.out;
}

// The walk reaches files whose path passes PATH_MAX, a folder at a time.
TEST(LeagueWeek, APathPastPathMax) {
    ScratchDir dir;
    const std::string part(200, 'd');
    int folder = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    std::string path = "deep";
    ASSERT_EQ(mkdirat(folder, "deep", 0700), 0);
    int next = openat(folder, "deep", O_RDONLY | O_DIRECTORY);
    close(folder);
    folder = next;
    while (path.size() <= PATH_MAX + 100) {
        ASSERT_EQ(mkdirat(folder, part.c_str(), 0700), 0);
        next = openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY);
        close(folder);
        folder = next;
        ASSERT_GE(folder, 0);
        path += "/" + part;
    }
    const Bytes lap = week_file({"Deep Diver"});
    const int file = openat(folder, "lap.gp3", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, lap.data(), lap.size()), static_cast<ssize_t>(lap.size()));
    close(file);
    close(folder);
    const ToolRun run = run_tool(PITWISE_BINARY, {"--board", "--csv", "-r", "deep"}, dir.path());
    EXPECT_EQ(places(run.out)[path + "/lap.gp3"], "#1 Deep Diver");
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(std::system(("rm -rf '" + dir.file("deep") + "'").c_str()), 0);  // deeper than remove_all may reach
}

// On a terminal a file name's control characters never reach it, in the
// text report and the CSV; redirected, the bytes stay; JSON escapes them.
TEST(LeagueWeek, FileNamesOnATerminal) {
    ScratchDir dir;
    const std::string forged = "a\x1B[2Jb\nc.gp3";
    write_file(dir.file(forged), week_file({"Tess Term"}));
    const std::vector<std::string> environment = environment_without({"LC_", "LANG="});
    for (const char* form : {"--csv", "--utf8"}) {
        SCOPED_TRACE(form);
        const AttachedRun terminal =
            run_attached({PITWISE_BINARY, form, "--", forged}, dir.path(), environment, Attached::terminal, 60);
        EXPECT_EQ(terminal.fault, "");
        EXPECT_EQ(terminal.output.find('\x1B'), std::string::npos) << terminal.output;
        EXPECT_NE(terminal.output.find("a?[2Jb?c.gp3"), std::string::npos) << terminal.output;
        const AttachedRun piped =
            run_attached({PITWISE_BINARY, form, "--", forged}, dir.path(), environment, Attached::pipe, 60);
        EXPECT_NE(piped.output.find(forged), std::string::npos) << piped.output;
    }
    const ToolRun json = run_tool(PITWISE_BINARY, {"--json", "--", forged}, dir.path());
    EXPECT_NE(json.out.find("\"file\":\"a\\u001b[2Jb\\nc.gp3\""), std::string::npos) << json.out;
}

#endif

}  // namespace
}  // namespace pitwise::testing
