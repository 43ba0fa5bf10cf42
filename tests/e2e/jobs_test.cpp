// Several files at a time (-j): every form of output is byte for byte that
// of one file at a time, over a batch of every kind of file the tool meets,
// damaged ones among them; a file that stops the text report stops it at
// the same byte wherever it stands; bad values of -j are command-line
// faults.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <utility>
#include <string>
#include <vector>

#include "e2e/e2e_support.hpp"

namespace pitwise::testing {
namespace {

// The options that each run of a form is made with, beside -j1's run.
const std::vector<std::vector<std::string>> kJobOptions = {
    {}, {"-j2"}, {"-j", "5"}, {"-j8"}, {"--jobs=16"}, {"--jobs", "3"}, {"-j64"},
};

Bytes board_file(Release release, std::int32_t track, std::uint32_t lap, const char* driver, std::vector<int> aids_on) {
    BoardLap facts;
    facts.release = release;
    facts.track = track;
    facts.lap = lap;
    facts.driver = driver;
    facts.aids_on = std::move(aids_on);
    return make_file(kKindHotlap, board_hotlap(facts).bytes());
}

Bytes cut_short(Bytes file, std::size_t length) {
    file.resize(length);
    return file;
}

// A saved game one byte shorter than its controller log needs: its report
// ends after the car summary and the run stops there.
Bytes stopping_file() {
    ImageBuilder game = realistic_saved_game(Release::v113);
    game.resize(kSavedGame113Length - 1);
    return make_file(kKindUnlimitedPractice, game.bytes());
}

// Files of every kind: both releases of hotlaps and saved games, hotlaps of
// the board on several tracks, a wrong checksum, files cut short in the
// header and in the body, no GP3 file, an empty file, and a name that is no
// file; each kind several times, under its own names, so that a batch is
// longer than the threshold of the default jobs.
class Jobs : public ::testing::Test {
protected:
    void SetUp() override {
        const Bytes hotlap = make_file(kKindHotlap, realistic_hotlap(Release::v113).bytes());
        const std::vector<Bytes> kinds = {
            hotlap,
            make_file(kKindHotlap, realistic_hotlap(Release::v100).bytes()),
            make_file(kKindChampionship, realistic_saved_game(Release::v113).bytes()),
            make_file(kKindQuickRace, realistic_saved_game(Release::v100).bytes(), false),
            board_file(Release::v113, 13, 84120, "Cara Castell", {2}),
            board_file(Release::v113, 13, 83990, "Ola Berg", {}),
            board_file(Release::v100, 3, 91005, "Cara Castell", {}),
            make_file(kKindHotlap, realistic_hotlap(Release::v113).bytes(), true, Trailer::wrong),
            cut_short(hotlap, 20),
            cut_short(hotlap, hotlap.size() / 2),
            Bytes{'n', 'o', 't', ' ', 'g', 'p', '3'},
            Bytes{},
        };
        std::filesystem::create_directories(dir_.file("tree/b/c"));
        for (std::size_t i = 0; i < 3 * kinds.size(); ++i) {
            std::string name = "f";
            name.append(std::to_string(100 + i)).append(".gp3");
            write_file(dir_.file(name), kinds[i % kinds.size()]);
            names_.push_back(name);
            if (i == 17) names_.push_back("gone.gp3");
            std::string in_tree = i % 3 == 0 ? "tree/" : i % 3 == 1 ? "tree/b/" : "tree/b/c/";
            write_file(dir_.file(in_tree.append(name)), kinds[i % kinds.size()]);
        }
    }

    ToolRun run(std::vector<std::string> arguments, const std::vector<std::string>& files) const {
        arguments.insert(arguments.end(), files.begin(), files.end());
        return run_tool(PITWISE_BINARY, arguments, dir_.path());
    }

    // Every run of `form` with the job options gives -j1's output and status.
    void expect_as_one_job(const std::vector<std::string>& form, const std::vector<std::string>& files) const {
        std::vector<std::string> one = form;
        one.push_back("-j1");
        const ToolRun alone = run(one, files);
        ASSERT_EQ(alone.err, "");
        ASSERT_GT(alone.out.size(), 1000u);  // the batch was read
        for (const std::vector<std::string>& jobs : kJobOptions) {
            SCOPED_TRACE(::testing::PrintToString(jobs));
            std::vector<std::string> arguments = jobs;
            arguments.insert(arguments.end(), form.begin(), form.end());
            const ToolRun several = run(arguments, files);
            EXPECT_EQ(several.out, alone.out);
            EXPECT_EQ(several.err, "");
            EXPECT_EQ(several.status, alone.status);
        }
    }

    ScratchDir dir_;
    std::vector<std::string> names_;
};

TEST_F(Jobs, EveryFormGivesTheBytesOfOneJob) {
    const std::vector<std::vector<std::string>> forms = {
        {}, {"--utf8"}, {"-z100"}, {"--json"}, {"--csv"}, {"--json", "--strict"},
        {"--board"}, {"--board", "--json"}, {"--board", "--csv"}, {"--board", "--markdown"}, {"--board", "--html"},
        {"--board", "--track", "Monza", "--no-aids"},
        {"--results"}, {"--results", "--json"}, {"--results", "--csv"}, {"--results", "--bbcode"},
    };
    for (const std::vector<std::string>& form : forms) {
        SCOPED_TRACE(::testing::PrintToString(form));
        expect_as_one_job(form, names_);
    }
}

// Under -r the count of files is not known before the walk; the folders'
// files come in the walk's order whatever the jobs.
TEST_F(Jobs, FoldersUnderRecursiveGiveTheBytesOfOneJob) {
    for (const std::vector<std::string>& form : std::vector<std::vector<std::string>>{
             {"-r"}, {"-r", "--json"}, {"-r", "--csv"}, {"-r", "--board", "--markdown"}}) {
        SCOPED_TRACE(::testing::PrintToString(form));
        expect_as_one_job(form, {"tree", "f100.gp3", "tree/b"});
    }
}

// The stopping file first, second, in the middle and last of a text run,
// and beside damaged files: the report ends after its car summary and the
// internal error, and nothing of a later file is written, with any jobs.
TEST_F(Jobs, AStopInTheTextReportIsHonouredWherever) {
    write_file(dir_.file("stop.gp3"), stopping_file());
    const std::vector<std::string> batch(names_.begin(), names_.begin() + 14);
    for (const std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{7}, batch.size()}) {
        SCOPED_TRACE("the stop at " + std::to_string(at));
        std::vector<std::string> files = batch;
        files.insert(files.begin() + static_cast<std::ptrdiff_t>(at), "stop.gp3");
        const ToolRun alone = run({"-j1"}, files);
        ASSERT_TRUE(alone.out.ends_with(file_header("stop.gp3") + alone.out.substr(alone.out.rfind(" GP3 1.13"))));
        ASSERT_TRUE(alone.out.ends_with(kInternalError1)) << alone.out;
        if (at < batch.size()) {
            EXPECT_EQ(alone.out.find(file_header(batch[at])), std::string::npos);
        }
        EXPECT_EQ(alone.status, 1);
        for (const std::vector<std::string>& jobs : kJobOptions) {
            SCOPED_TRACE(::testing::PrintToString(jobs));
            const ToolRun several = run(jobs, files);
            EXPECT_EQ(several.out, alone.out);
            EXPECT_EQ(several.err, "");
            EXPECT_EQ(several.status, 1);
        }
    }
    // The batch forms go on past it: it is one record among the others.
    std::vector<std::string> files = names_;
    files.insert(files.begin() + 5, "stop.gp3");
    for (const std::vector<std::string>& form : std::vector<std::vector<std::string>>{{"--json"}, {"--csv"}, {"--board"}}) {
        SCOPED_TRACE(::testing::PrintToString(form));
        expect_as_one_job(form, files);
    }
}

// A bad value of -j is a fault of the command line.
TEST(JobsOption, BadValuesAreFaultsOfTheCommandLine) {
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"-j0", "a.gp3"}, "pitwise: bad value for -j: '0' (a number from 1 to 1024)\n"},
        {{"-j", "-1", "a.gp3"}, "pitwise: bad value for -j: '-1' (a number from 1 to 1024)\n"},
        {{"--json", "--jobs=four", "a.gp3"}, "pitwise: bad value for --jobs: 'four' (a number from 1 to 1024)\n"},
        {{"--board", "--jobs", "1025", "a.gp3"}, "pitwise: bad value for --jobs: '1025' (a number from 1 to 1024)\n"},
        {{"a.gp3", "-j"}, "pitwise: option '-j' needs a value\n"},
    };
    for (const auto& c : cases) expect_command_line_fault(c.arguments, c.error);
}

}  // namespace
}  // namespace pitwise::testing
