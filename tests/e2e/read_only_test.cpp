// The tool only reads. It runs under strace over read-only copies of the
// bundled examples in a read-only directory; afterwards the files hold the
// same bytes and times, and the trace shows that no call opened anything for
// writing or creation (the dynamic loader's opens included), that no call
// made, changed, renamed or removed a file, and that every write went to
// standard output (or to a pipe the process made itself, which is no file). Permission bits alone prove nothing here: the tests may
// run as root, who may write to a read-only file. POSIX only (strace).
#if !defined(_WIN32)
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.hpp"

namespace pitwise::testing {
namespace {

namespace fs = std::filesystem;

std::string strace_path() {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = dir + "/strace";
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct FileState {
    std::string bytes;
    timespec modified{};
    timespec changed{};
};

FileState state_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return {contents(path), st.st_mtim, st.st_ctim};
}

bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Calls that create, change, rename or remove a file or its metadata.
const std::set<std::string> kChangingCalls = {
    "creat",     "truncate", "ftruncate", "rename",    "renameat",    "renameat2",    "unlink",
    "unlinkat",  "link",     "linkat",    "symlink",   "symlinkat",   "mkdir",        "mkdirat",
    "rmdir",     "mknod",    "mknodat",   "chmod",     "fchmod",      "fchmodat",     "chown",
    "fchown",    "lchown",   "fchownat",  "utime",     "utimes",      "utimensat",    "futimesat",
    "fallocate", "setxattr", "lsetxattr", "fsetxattr", "removexattr", "lremovexattr", "fremovexattr"};
const std::set<std::string> kOpenCalls = {"open", "openat", "openat2"};
const std::set<std::string> kWriteCalls = {"write",    "writev",   "pwrite64",        "pwritev",
                                           "pwritev2", "sendfile", "copy_file_range", "splice"};
const char* const kWritingFlags[] = {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND", "O_TMPFILE"};

class ReadOnlyDir {
public:
    explicit ReadOnlyDir(const std::string& path) : path_(path) {
        fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_exec);
    }
    ~ReadOnlyDir() { fs::permissions(path_, fs::perms::owner_all); }
    ReadOnlyDir(const ReadOnlyDir&) = delete;
    ReadOnlyDir& operator=(const ReadOnlyDir&) = delete;

private:
    std::string path_;
};

TEST(ReadOnly, ExamplesKeepTheirBytesAndTimesAndNothingIsOpenedForWriting) {
    const std::string strace = strace_path();
    if (strace.empty()) GTEST_SKIP() << "strace is not installed";

    ScratchDir run_dir;  // the tool's working directory: the copies and nothing else
    ScratchDir trace_dir;
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(PITWISE_EXAMPLES_DIR)) {
        if (entry.path().extension() != ".gp3") continue;
        const std::string name = entry.path().filename().string();
        fs::copy_file(entry.path(), run_dir.file(name));
        fs::permissions(run_dir.file(name),
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        names.push_back(name);
    }
    ASSERT_FALSE(names.empty());
    std::vector<FileState> before;
    for (const std::string& name : names) before.push_back(state_of(run_dir.file(name)));

    const std::string trace = trace_dir.file("trace");
    std::vector<std::string> arguments = {"-f", "-qq", "-o", trace, "-e", "trace=%file,%desc",
                                          // LeakSanitizer cannot work under ptrace.
                                          "-E", "ASAN_OPTIONS=detect_leaks=0", PITWISE_BINARY};
    arguments.insert(arguments.end(), names.begin(), names.end());
    ToolRun run;
    {
        ReadOnlyDir locked(run_dir.path());
        run = run_tool(strace, arguments, run_dir.path());
    }
    EXPECT_EQ(run.status, 0) << run.err;
    for (const std::string& name : names)
        EXPECT_NE(run.out.find(file_header(name) + " GP3 "), std::string::npos) << name;

    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const FileState after = state_of(run_dir.file(names[i]));
        EXPECT_TRUE(after.bytes == before[i].bytes);
        EXPECT_TRUE(same_time(after.modified, before[i].modified));
        EXPECT_TRUE(same_time(after.changed, before[i].changed));
    }

    // Lines look like: 1234  openat(AT_FDCWD, "race-100.gp3", O_RDONLY) = 3
    const std::regex call(R"(^(?:\d+\s+)?(?:<\.\.\. )?(\w+)[( ])");
    // A pipe the process makes itself is no file: the sanitizers' runtime
    // (the asan build) probes memory by writing to one, as in
    //   1234  pipe2([3, 4], 0) = 0
    const std::regex made_pipe(R"(\bpipe2?\(\[(\d+), (\d+)\])");
    std::ifstream lines(trace);
    std::set<std::string> opened_for_reading;
    std::set<std::string> pipe_ends;
    std::size_t calls = 0;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, call)) continue;
        ++calls;
        const std::string name = m[1];
        EXPECT_EQ(kChangingCalls.count(name), 0u) << line;
        if (std::smatch ends; std::regex_search(line, ends, made_pipe)) {
            pipe_ends.insert(ends[1]);
            pipe_ends.insert(ends[2]);
        }
        if (kWriteCalls.count(name) != 0) {
            const std::size_t open = line.find('(');
            const std::string fd = line.substr(open + 1, line.find(',', open) - open - 1);
            EXPECT_TRUE(fd == "1" || pipe_ends.count(fd) != 0) << "a write not to standard output: " << line;
        }
        if (kOpenCalls.count(name) != 0) {
            for (const char* flag : kWritingFlags) EXPECT_EQ(line.find(flag), std::string::npos) << line;
            for (const std::string& file : names) {
                if (line.find("\"" + file + "\"") != std::string::npos &&
                    line.find("O_RDONLY") != std::string::npos) {
                    opened_for_reading.insert(file);
                }
            }
        }
    }
    EXPECT_GT(calls, 0u);
    // The trace saw the tool at work: each example was opened, read-only.
    EXPECT_EQ(opened_for_reading, std::set<std::string>(names.begin(), names.end()));
}

}  // namespace
}  // namespace pitwise::testing
#endif
