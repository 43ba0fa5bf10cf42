#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_support.hpp"

namespace pitwise::testing {
namespace {

TEST(Cli, NoArgumentsPrintsBannerAndUsage) {
    const ToolRun run = run_tool(PITWISE_BINARY, {});
    EXPECT_EQ(run.out, kBanner + kUsage);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// A file the tool rejects, so that reading it would show in the output.
const Bytes kNotGp3 = make_file_from_body(kKindHotlap, {1, 2, 3}, Trailer::correct, 0x12345678);
const std::string kNotGp3Lines = file_header("bad.gp3") + "*** not a gp3 data file\n";
const std::string kMissingLines =
    file_header("missing.gp3") + "*** could not open file 'missing.gp3': No such file or directory\n";

ToolRun run_with_bad_file(const std::vector<std::string>& arguments) {
    return run_on_files({{"bad.gp3", kNotGp3}}, arguments);
}

// The file header lines of a text report, one after the other.
std::string header_lines(const std::string& out) {
    std::string lines;
    for (std::size_t at = out.find("\n*** "); at != std::string::npos; at = out.find("\n*** ", at + 1)) {
        const std::size_t end = out.find('\n', at + 1);
        if (out.compare(end - 1, 1, ":") == 0) lines += out.substr(at, end + 1 - at);
    }
    return lines;
}

TEST(Cli, UsageAnywhereReadsNoFile) {
    const std::vector<std::vector<std::string>> lines = {
        {"-?"},
        {"-h"},
        {"-?", "bad.gp3"},
        {"bad.gp3", "-h"},
        {"bad.gp3", "-?", "missing.gp3"},
        {"-z100", "bad.gp3", "missing.gp3", "-h"},
        {"-help"},
    };
    for (const auto& arguments : lines) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const ToolRun run = run_with_bad_file(arguments);
        EXPECT_EQ(run.out, kBanner + kUsage);
        EXPECT_EQ(run.status, 0);
    }
}

TEST(Cli, OptionsOnlyPrintBannerOnly) {
    const std::vector<std::vector<std::string>> lines = {
        {"-z100"}, {"-H"}, {"-v3"}, {"-"}, {"-Z100"}, {"-x"}, {"-z100", "-z113", "-v1", "-V"},
    };
    for (const auto& arguments : lines) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const ToolRun run = run_with_bad_file(arguments);
        EXPECT_EQ(run.out, kBanner);
        EXPECT_EQ(run.status, 0);
    }
}

// Options without effect change nothing wherever they stand; an argument that
// begins with "-" is never read as a file.
TEST(Cli, IgnoredOptionsChangeNothing) {
    const std::string expected = kBanner + kNotGp3Lines + kMissingLines;
    const std::vector<std::vector<std::string>> lines = {
        {"bad.gp3", "missing.gp3"},
        {"-v3", "bad.gp3", "missing.gp3"},
        {"bad.gp3", "-H", "missing.gp3"},
        {"bad.gp3", "missing.gp3", "-Z100"},
        {"-", "bad.gp3", "-x", "missing.gp3", "-V"},
        {"bad.gp3", "-bad.gp3", "missing.gp3"},
    };
    for (const auto& arguments : lines) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const ToolRun run = run_with_bad_file(arguments);
        EXPECT_EQ(run.out, expected);
        EXPECT_EQ(run.status, 0);
    }
}

// -z acts on every file wherever it stands, and the last one counts. A 1.13
// saved game shows the release it is read as in its first report line. How
// the number after -z is read is the option scan's (unit tests).
TEST(Cli, ForcedVersionActsOnEveryFileWhereverItStands) {
    const Bytes game = make_file(kKindChampionship, realistic_saved_game(Release::v113).bytes());
    auto run_two = [&](const std::vector<std::string>& arguments) {
        return run_on_files({{"a.gp3", game}, {"b.gp3", game}}, arguments).out;
    };
    const std::string detected = run_two({"a.gp3", "b.gp3"});
    const std::string as_100 = run_two({"-z100", "a.gp3", "b.gp3"});
    const std::string as_113 = run_two({"-z113", "a.gp3", "b.gp3"});
    ASSERT_NE(detected.find(file_header("b.gp3") + " GP3 1.13  Saved game for "), std::string::npos) << detected;
    ASSERT_NE(as_100.find(file_header("a.gp3") + " GP3 1.00  Saved game for "), std::string::npos) << as_100;
    ASSERT_NE(as_100.find(file_header("b.gp3") + " GP3 1.00  Saved game for "), std::string::npos) << as_100;
    EXPECT_EQ(as_113, detected);

    const struct {
        std::vector<std::string> arguments;
        const std::string& expected;
    } cases[] = {
        {{"a.gp3", "-z100", "b.gp3"}, as_100},
        {{"a.gp3", "b.gp3", "-z100"}, as_100},
        {{"-z113", "a.gp3", "b.gp3", "-z100"}, as_100},
        {{"-z100", "a.gp3", "-z113", "b.gp3"}, as_113},
        {{"-z100", "a.gp3", "b.gp3", "-z"}, detected},
        {{"a.gp3", "-z0", "b.gp3"}, detected},
        {{"a.gp3", "-v100", "b.gp3"}, detected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        EXPECT_EQ(run_two(c.arguments), c.expected);
    }
}

// The name is printed as given, also when it holds format characters or is
// empty (an empty argument is a file name, not an option).
TEST(Cli, MissingFile) {
    for (const std::string name : {"x", "100%s%n%d.gp3", ""}) {
        SCOPED_TRACE(name);
        const ToolRun run = run_on_files({}, {name});
        EXPECT_EQ(run.out, kBanner + file_header(name) + "*** could not open file '" + name +
                               "': No such file or directory\n");
        EXPECT_EQ(run.status, 0);
    }
}

#if defined(_WIN32)
// The Windows C runtime refuses to open a directory as a file.
TEST(Cli, DirectoryGivenAsFile) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.file("d"));
    const ToolRun run = run_tool(PITWISE_BINARY, {"d"}, dir.path());
    EXPECT_EQ(run.out, kBanner + file_header("d") + "*** could not open file 'd': Permission denied\n");
    EXPECT_EQ(run.status, 0);
}
#else
// A directory opens for reading; what fails next is the seek to its end on
// file systems that refuse it (tmpfs: "Invalid argument"), else the read of
// the header ("Is a directory"). The line carries the system's own text.
TEST(Cli, DirectoryGivenAsFile) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.file("d"));
    const int fd = open(dir.file("d").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const bool seek_fails = lseek(fd, 0, SEEK_END) < 0;
    const int seek_error = errno;
    close(fd);
    const std::string detail = std::strerror(seek_fails ? seek_error : EISDIR);

    const ToolRun run = run_tool(PITWISE_BINARY, {"d"}, dir.path());
    EXPECT_EQ(run.out, kBanner + file_header("d") + "*** could not read file 'd': " + detail + "\n");
    EXPECT_EQ(run.status, 0);
}

// Standard input from a pipe, named as /dev/stdin: the file cannot be sized.
// The tool opens /dev/stdin anew, which for a FIFO waits for a writer; this
// test keeps one open (read-write, so that no open blocks) for the whole run.
TEST(Cli, FileReadThroughAPipe) {
    ScratchDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const ToolRun run = run_tool(PITWISE_BINARY, {"/dev/stdin"}, dir.path(), fifo);
    close(writer);
    EXPECT_EQ(run.out, kBanner + file_header("/dev/stdin") + "*** could not read file '/dev/stdin': Illegal seek\n");
    EXPECT_EQ(run.status, 0);
}
#endif

// Paths far longer than a fixed 512-character message buffer, in the header
// line and in the error texts that name the file.
TEST(Cli, LongPathIsKeptWhole) {
    ScratchDir dir;
    std::string nested;
    for (int level = 0; level < 12; ++level) {
        nested += (nested.empty() ? "" : "/") + std::string(60, static_cast<char>('a' + level));
    }
    std::filesystem::create_directories(dir.file(nested));
    const std::string corrupt = nested + "/corrupt.gp3";
    const std::string missing = nested + "/missing.gp3";
    ASSERT_GT(corrupt.size(), 600u);
    // A packed body whose first item is a back-reference: nothing to copy from.
    constexpr std::uint8_t kFlagFirstItemBackReference = 0x01;
    constexpr std::uint8_t kDistance1Length3[] = {0x00, 0x00};
    write_file(dir.file(corrupt),
               make_file_from_body(kKindHotlap | kPacked,
                                   {kFlagFirstItemBackReference, kDistance1Length3[0], kDistance1Length3[1]}));

    const ToolRun run = run_tool(PITWISE_BINARY, {missing, corrupt}, dir.path());
    EXPECT_EQ(run.out, kBanner + file_header(missing) + "*** could not open file '" + missing +
                           "': No such file or directory\n" + file_header(corrupt) +
                           "*** could not unpack file '" + corrupt + "': corrupt compressed data\n");
    EXPECT_EQ(run.status, 0);
}

// "--" ends the options: every later argument names a file, also one that
// begins with "-" or is an option's name.
TEST(Cli, DoubleDashEndsTheOptions) {
    const std::vector<NamedFile> files = {{"-h", kNotGp3}, {"-x.gp3", kNotGp3}, {"--json", kNotGp3}};
    const ToolRun text = run_on_files(files, {"--", "-h", "--json"});
    EXPECT_EQ(text.out, kBanner + file_header("-h") + "*** not a gp3 data file\n" + file_header("--json") +
                            "*** not a gp3 data file\n");
    EXPECT_EQ(text.status, 0);
    const ToolRun csv = run_on_files(files, {"--csv", "--", "-x.gp3"});
    // The name's "-" would start a formula in a spreadsheet: the cell is defended.
    EXPECT_NE(csv.out.find("\r\n'-x.gp3,error,not a gp3 data file,"), std::string::npos) << csv.out;
    EXPECT_EQ(csv.status, 2);
}

// An unknown option that begins with "--" reads no file: one line and the
// usage line on standard error, status 2. Unknown one-letter options stay
// ignored (Cli.IgnoredOptionsChangeNothing).
TEST(Cli, UnknownLongOptionIsAnError) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--jsn", "bad.gp3"}, {"bad.gp3", "--jsn"}, {"--csv", "--jsn", "-h"}}) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const ToolRun run = run_with_bad_file(arguments);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, error_lines("pitwise: unknown option '--jsn'\n" + kUsage));
        EXPECT_EQ(run.status, 2);
    }
}

// --strict: in the JSON and CSV modes a file with a checksum warning counts
// as not reported; the text report's status never changes.
TEST(Cli, StrictCountsAWarningAsNotReported) {
    const Bytes warned = make_file(kKindHotlap, realistic_hotlap(Release::v113).bytes(), true, Trailer::wrong);
    const Bytes good = make_file(kKindHotlap, realistic_hotlap(Release::v113).bytes());
    const struct {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {{"--csv", "good.gp3", "warned.gp3"}, 0},        {{"--csv", "--strict", "good.gp3", "warned.gp3"}, 2},
        {{"--json", "--strict", "warned.gp3"}, 2},       {{"--json", "--strict", "good.gp3"}, 0},
        {{"--strict", "good.gp3", "warned.gp3"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        EXPECT_EQ(run_on_files({{"good.gp3", good}, {"warned.gp3", warned}}, c.arguments).status, c.status);
    }
}

#if defined(_WIN32)
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

std::string path_of(std::vector<std::string> parts) {
    std::string path = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) path += kSeparator + parts[i];
    return path;
}

// The names of the CSV's rows, in order.
std::vector<std::string> csv_files(const std::string& csv) {
    std::vector<std::string> files;
    for (std::size_t at = csv.find("\r\n"); at != std::string::npos && at + 2 < csv.size(); at = csv.find("\r\n", at + 2)) {
        files.push_back(csv.substr(at + 2, csv.find(',', at + 2) - at - 2));
    }
    return files;
}

// -r: a folder stands for its .gp3 files, any case, depth first in byte
// order; links to folders are not followed; a file named stands for itself.
TEST(Cli, RecursiveFolders) {
    namespace fs = std::filesystem;
    ScratchDir dir;
    const Bytes hotlap = make_file(kKindHotlap, realistic_hotlap(Release::v113).bytes());
    for (const char* folder : {"laps", "laps/sub", "laps/z.gp3", "other"}) fs::create_directory(dir.file(folder));
    for (const char* file : {"laps/B.gp3", "laps/a.GP3", "laps/notes.txt", "laps/sub/c.gp3", "laps/z.gp3/y.gp3",
                             "other/x.gp3"}) {
        write_file(dir.file(file), hotlap);
    }
    std::vector<std::string> expected = {path_of({"laps", "B.gp3"}), path_of({"laps", "a.GP3"})};
#if !defined(_WIN32)
    fs::create_directory_symlink("../other", dir.file("laps/folder-link.gp3"));
    fs::create_symlink("../other/x.gp3", dir.file("laps/file-link.gp3"));
    expected.push_back(path_of({"laps", "file-link.gp3"}));
#endif
    expected.push_back(path_of({"laps", "sub", "c.gp3"}));
    expected.push_back(path_of({"laps", "z.gp3", "y.gp3"}));

    const ToolRun csv = run_tool(PITWISE_BINARY, {"--csv", "-r", "laps"}, dir.path());
    EXPECT_EQ(csv_files(csv.out), expected) << csv.out;
    EXPECT_EQ(csv.status, 0);
    std::string headers;
    for (const std::string& name : expected) headers += file_header(name);
    const ToolRun text = run_tool(PITWISE_BINARY, {"--recursive", "laps"}, dir.path());
    EXPECT_EQ(header_lines(text.out), headers);
    const ToolRun named = run_tool(PITWISE_BINARY, {"--csv", "-r", path_of({"laps", "notes.txt"}), "other"}, dir.path());
    EXPECT_EQ(csv_files(named.out), (std::vector<std::string>{path_of({"laps", "notes.txt"}), path_of({"other", "x.gp3"})}));
    // Without -r a folder is a name like any other, with the message it always had.
    EXPECT_EQ(csv_files(run_tool(PITWISE_BINARY, {"--csv", "laps"}, dir.path()).out), (std::vector<std::string>{"laps"}));
}

#if !defined(_WIN32)
// Runs the tool through bash with standard output sent where `redirect`
// says; `$@` holds the tool and its arguments.
ToolRun run_redirected(const std::string& script, const std::vector<NamedFile>& files,
                       const std::vector<std::string>& arguments) {
    ScratchDir dir;
    for (const NamedFile& f : files) write_file(dir.file(f.name), f.bytes);
    std::vector<std::string> bash_arguments = {"-c", script, "bash", PITWISE_BINARY};
    bash_arguments.insert(bash_arguments.end(), arguments.begin(), arguments.end());
    return run_tool("/bin/bash", bash_arguments, dir.path());
}

// A write to standard output that fails is no success: the tool stops at
// once, says why on standard error and exits with status 1, in every mode.
TEST(Cli, FailedWriteToStandardOutputStopsTheRun) {
    const Bytes good = make_file(kKindHotlap, realistic_hotlap(Release::v113).bytes());
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"f.gp3"}, {"--json", "f.gp3"}, {"--csv", "f.gp3"}, {"-h"}, {"--version"}}) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const ToolRun run = run_redirected("\"$@\" > /dev/full", {{"f.gp3", good}}, arguments);
        EXPECT_EQ(run.err, "pitwise: cannot write the report: No space left on device\n");
        EXPECT_EQ(run.status, 1);
    }
}

// A reader that closes the pipe early (pitwise *.gp3 | head) ends the run
// with that one line and status 1, not with a signal.
TEST(Cli, ClosedPipeEndsTheRunWithOneLine) {
    const Bytes good = make_file(kKindHotlap, realistic_hotlap(Release::v113).bytes());
    // Far more text than a pipe holds, so that writes go on after head has gone.
    const std::vector<std::string> names(400, "f.gp3");
    const ToolRun run = run_redirected(
        "\"$@\" 2>err.txt | head -n 1 >/dev/null; status=${PIPESTATUS[0]}; cat err.txt; exit $status",
        {{"f.gp3", good}}, names);
    EXPECT_EQ(run.out, "pitwise: cannot write the report: Broken pipe\n");
    EXPECT_EQ(run.status, 1);
}
#endif

}  // namespace
}  // namespace pitwise::testing
