// POSIX systems: the shell has already split and expanded the command line,
// standard output never translates bytes, and folders are read with
// fdopendir and readdir. A path longer than the system takes at once
// (PATH_MAX) is opened a folder at a time with openat, so the walk reaches
// any depth. Files are opened without blocking and read only when the open
// descriptor is a regular file.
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
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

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
    if (S_ISDIR(status.st_mode)) return EntryType::folder_link;
    return S_ISREG(status.st_mode) ? EntryType::file : EntryType::other;
}

// A path as a folder's descriptor and a name in it: the current folder and
// the path itself while the path is short enough for the system; else the
// folders of its beginning opened one at a time. Owns the descriptor.
class PathAt {
public:
    explicit PathAt(const std::string& path) {
        if (path.size() < PATH_MAX) {
            name_ = path;
            return;
        }
        std::size_t at = 0;
        if (path.front() == '/') {
            folder_ = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            at = 1;
        }
        for (;;) {
            const std::size_t slash = path.find('/', at);
            if (slash == std::string::npos) break;
            const std::string part = path.substr(at, slash - at);
            at = slash + 1;
            if (part.empty()) continue;
            const int next = openat(folder_, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (folder_ != AT_FDCWD) close(folder_);
            folder_ = next;
            if (next < 0) {
                error_ = errno;
                return;
            }
        }
        name_ = path.substr(at);
        if (name_.empty()) name_.push_back('.');
    }
    ~PathAt() {
        if (folder_ >= 0) close(folder_);
    }
    PathAt(const PathAt&) = delete;
    PathAt& operator=(const PathAt&) = delete;

    int error() const { return error_; }  // a folder on the way could not be opened
    int folder() const { return folder_; }
    const char* name() const { return name_.c_str(); }

private:
    int folder_ = AT_FDCWD;
    int error_ = 0;
    std::string name_;
};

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
    const PathAt path(name);
    struct stat status {};
    if (path.error() != 0 || fstatat(path.folder(), path.name(), &status, 0) != 0) {
        const int error = path.error() != 0 ? path.error() : errno;
        if (error != ENOENT && error != ENOTDIR) listing.error = error;  // it cannot even be looked at
        return listing;
    }
    if (!S_ISDIR(status.st_mode)) return listing;
    listing.is_folder = true;
    const int descriptor = openat(path.folder(), path.name(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    DIR* folder = descriptor < 0 ? nullptr : fdopendir(descriptor);
    if (folder == nullptr) {
        listing.error = errno;
        if (descriptor >= 0) close(descriptor);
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
    // A folder that can be listed but not searched: its entries cannot be opened.
    if (listing.error == 0 && !listing.entries.empty() && faccessat(dirfd(folder), ".", X_OK, AT_EACCESS) != 0) {
        listing.error = errno;
        listing.entries.clear();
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
#if defined(__GLIBC__)
    // The C library gives each thread that allocates an arena of its own,
    // and an arena keeps what is freed in it for its own thread: over a
    // batch on every processor that came to some 100 KiB a worker beyond
    // its buffers. The workers share two arenas instead; their small
    // allocations still come from each thread's own cache, without a lock.
    mallopt(M_ARENA_MAX, 2);
#endif
}

std::FILE* open_for_reading(const std::string& name) {
    const PathAt path(name);
    if (path.error() != 0) {
        errno = path.error();
        return nullptr;
    }
    // Without blocking: a pipe with no writer, or a device, would wait for ever.
    const int descriptor = openat(path.folder(), path.name(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !(S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))) {
        close(descriptor);
        errno = kNotARegularFile;
        return nullptr;
    }
    // A folder is left to fail when it is read, with the system's own message, as it always did.
    // The descriptor stays non-blocking: that changes nothing in reads of a regular file or a folder.
    std::FILE* stream = fdopen(descriptor, "rb");
    if (stream == nullptr) close(descriptor);
    return stream;
}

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

TerminalWrite terminal_error_output() {
    if (isatty(STDERR_FILENO) != 1) return nullptr;
    return [](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    };
}

void end_of_run(OutputSink&) {}

}  // namespace pitwise::platform
