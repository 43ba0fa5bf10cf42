// POSIX systems: the shell has already split and expanded the command line,
// standard output never translates bytes, and folders are read with
// opendir and readdir.
//
// On a terminal whose character type is UTF-8 the text report is UTF-8 (the
// stored ISO 8859-1 texts converted, as --utf8 does); the character type is
// read from the environment into a locale object of its own, so that the
// process's locale, and with it the form of every number, stays "C".
#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__APPLE__)
#include <xlocale.h>
#endif

#if defined(__linux__)
#include <sched.h>
#endif

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>

#include "cli/platform.hpp"
#include "cli/processor_count.hpp"

namespace pitwise::platform {

namespace {

// An entry as the walk sees it: a link counts as what it points to, but a
// link to a folder is never followed.
EntryType entry_type(int folder, const char* name, unsigned char listed_type) {
    struct stat status {};
    if (listed_type == DT_REG) return EntryType::file;
    if (listed_type == DT_DIR) return EntryType::folder;
    if (listed_type == DT_UNKNOWN) {  // some file systems leave the type to lstat
        if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return EntryType::other;
        if (S_ISREG(status.st_mode)) return EntryType::file;
        if (S_ISDIR(status.st_mode)) return EntryType::folder;
        if (!S_ISLNK(status.st_mode)) return EntryType::other;
    } else if (listed_type != DT_LNK) {
        return EntryType::other;
    }
    if (fstatat(folder, name, &status, 0) != 0) return EntryType::other;  // a broken link
    return S_ISREG(status.st_mode) ? EntryType::file : EntryType::other;
}

// True when the character type the environment names (LC_ALL, LC_CTYPE or
// LANG, as setlocale would read them) has the codeset UTF-8. A locale that
// the system lacks counts as not UTF-8.
bool environment_is_utf8() {
    const locale_t from_environment = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (from_environment == static_cast<locale_t>(0)) return false;
    const char* codeset = nl_langinfo_l(CODESET, from_environment);
    const bool utf8 = codeset != nullptr && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
    freelocale(from_environment);
    return utf8;
}

#if defined(__linux__)
// A small file of /proc or /sys whole; empty when it cannot be read.
std::string small_system_file(const std::string& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

unsigned affinity_processors() {
    // A mask as large as the kernel's: start at 1,024 processors, and double
    // while the kernel says the mask is too small.
    for (std::size_t count = 1024; count <= (std::size_t{1} << 20); count *= 2) {
        cpu_set_t* set = CPU_ALLOC(count);
        if (set == nullptr) break;
        const std::size_t size = CPU_ALLOC_SIZE(count);
        const bool read = sched_getaffinity(0, size, set) == 0;
        const int processors = read ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (read) return static_cast<unsigned>(processors);
        if (errno != EINVAL) break;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

std::optional<unsigned> fewer(std::optional<unsigned> a, std::optional<unsigned> b) {
    if (!a) return b;
    if (!b) return a;
    return *a < *b ? a : b;
}

// The tightest CPU quota of the process's control group and those above it
// (cgroup v2), or of the cpu controller's group (cgroup v1, as mounted).
std::optional<unsigned> quota_processors() {
    std::optional<unsigned> quota;
    const std::string groups = small_system_file("/proc/self/cgroup");
    if (const std::optional<std::string_view> path = cgroup2_path(groups)) {
        std::string group(*path);
        for (;;) {
            quota = fewer(quota, processors_of_quota(small_system_file("/sys/fs/cgroup" + group + "/cpu.max")));
            const std::size_t slash = group.find_last_of('/');
            if (group.empty() || slash == std::string::npos) break;
            group.resize(slash);
        }
    }
    for (const char* folder : {"/sys/fs/cgroup/cpu/", "/sys/fs/cgroup/cpu,cpuacct/"}) {
        const std::string base = folder;
        quota = fewer(quota, processors_of_quota(small_system_file(base + "cpu.cfs_quota_us") + " " +
                                                 small_system_file(base + "cpu.cfs_period_us")));
    }
    return quota;
}
#endif

}  // namespace

std::vector<Argument> program_arguments(int argc, char** argv) {
    std::vector<Argument> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(Argument{argv[i], false});
    return arguments;
}

FolderListing list_folder(const std::string& name) {
    FolderListing listing;
    struct stat status {};
    if (stat(name.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return listing;
    listing.is_folder = true;
    DIR* folder = opendir(name.c_str());
    if (folder == nullptr) {
        listing.error = errno;
        return listing;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(folder);
        if (entry == nullptr) {
            listing.error = errno;
            break;
        }
        const std::string entry_name = entry->d_name;
        if (entry_name == "." || entry_name == "..") continue;
        listing.entries.push_back({entry_name, entry_type(dirfd(folder), entry->d_name, entry->d_type)});
    }
    closedir(folder);
    return listing;
}

void prepare_process() {
    // A reader that closes the pipe early (pitwise *.gp3 | head) makes the
    // next write fail with EPIPE, which the driver reports, instead of
    // ending the process.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

std::FILE* open_for_reading(const std::string& name) { return std::fopen(name.c_str(), "rb"); }

namespace {
// True when the two descriptors are open on one file or pipe.
bool same_file(int a, int b) {
    struct stat first, second;
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}
}  // namespace

StandardOutput standard_output() {
    StandardOutput out;
    out.sink = std::make_unique<StreamSink>(stdout);
    out.terminal = isatty(STDOUT_FILENO) == 1;
    // Into a file or a pipe, the reports of a batch go out in writes of
    // 64 KiB rather than the C library's 4 KiB: a run over many files writes
    // from one thread, and its calls to write held the workers back. A
    // terminal keeps its line-by-line output, and so does a file or a pipe
    // that standard error shares (2>&1), where error lines fall between the
    // reports as before. (The C library takes the size only with a buffer
    // given; this one lasts until the stream's last flush at exit.)
    if (!out.terminal && !same_file(STDOUT_FILENO, STDERR_FILENO)) {
        static char buffer[std::size_t{64} * 1024];
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    }
    out.utf8 = out.terminal && environment_is_utf8();
    return out;
}

void print_error_line(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

unsigned processors_available() {
#if defined(__linux__)
    return usable_processors(affinity_processors(), quota_processors());
#else
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return usable_processors(online > 0 ? static_cast<unsigned>(online) : 1, std::nullopt);
#endif
}

std::function<void(std::string_view)> terminal_error_output() {
    if (isatty(STDERR_FILENO) != 1) return {};
    return [](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    };
}

void end_of_run(OutputSink&) {}

}  // namespace pitwise::platform
