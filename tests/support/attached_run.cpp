/*
 * Starts a program as a child process and collects all it writes to standard output and error
 * through one descriptor. The parent makes a terminal or a pipe, forks, leaves the child the
 * writing end and drains the reading end until the output ends or stays silent too long, then
 * reaps the child. Trouble met by the parent goes into the run's fault text, not an exception, so
 * callers look at that before output and status.
 */
#include "support/attached_run.hpp"

#if !defined(_WIN32)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace pitwise::testing {
namespace {

// The end of a new pseudo-terminal that the program writes to, set to pass
// output bytes unchanged; *reader gets the other end.
int open_terminal(int* reader, std::string& fault) {
    // O_NOCTTY, here and on the other end, keeps the terminal from becoming the test process's
    // controlling one.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        fault = std::string("no pseudo-terminal: ") + std::strerror(errno);
        if (master >= 0) close(master);
        return -1;
    }
    const char* name = ptsname(master);
    const int slave = name == nullptr ? -1 : open(name, O_RDWR | O_NOCTTY);
    termios settings{};
    if (slave < 0 || tcgetattr(slave, &settings) != 0) {
        fault = std::string("cannot open the terminal's other end: ") + std::strerror(errno);
        close(master);
        if (slave >= 0) close(slave);
        return -1;
    }
    // With output processing on, the terminal would turn "\n" into "\r\n".
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(slave, TCSANOW, &settings);
    *reader = master;
    return slave;
}

// A prefix match: "LANG=" drops LANG alone, "LANG" would drop LANGUAGE too.
bool dropped(std::string_view entry, const std::vector<std::string_view>& drop) {
    for (const std::string_view name : drop) {
        if (entry.starts_with(name)) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> environment_without(const std::vector<std::string_view>& drop) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!dropped(*entry, drop)) environment.emplace_back(*entry);
    }
    return environment;
}

AttachedRun run_attached(const std::vector<std::string>& argv, const std::string& directory,
                         const std::vector<std::string>& environment, Attached where, int timeout_seconds) {
    AttachedRun run;
    // execve takes arrays of writable pointers ending in null. They point into these copies, which
    // must not change after this, and are built before the fork so that the child has nothing to
    // allocate.
    std::vector<std::string> words = argv;
    std::vector<char*> args;
    for (std::string& word : words) args.push_back(word.data());
    args.push_back(nullptr);
    std::vector<std::string> entries = environment;
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int reader = -1;
    int writer = -1;
    if (where == Attached::terminal) {
        writer = open_terminal(&reader, run.fault);
        if (writer < 0) return run;
    } else {
        int ends[2];
        if (pipe(ends) != 0) {
            run.fault = std::string("no pipe: ") + std::strerror(errno);
            return run;
        }
        reader = ends[0];
        writer = ends[1];
    }
    const pid_t child = fork();
    if (child == 0) {
        const int input = open("/dev/null", O_RDONLY);
        if (chdir(directory.c_str()) != 0 || input < 0 || dup2(input, 0) < 0 || dup2(writer, 1) < 0 ||
            dup2(writer, 2) < 0) {
            // _exit skips the exit handlers and stdio buffers copied from the test process. 126
            // means that this preparation failed, 127 below that execve did.
            _exit(126);
        }
        close(reader);
        close(writer);
        close(input);
        setpgid(0, 0);  // a group of its own, so that a hanging run can be ended whole
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    // A writer left open here would keep the pipe from ever reading as ended.
    close(writer);
    if (child < 0) {
        run.fault = std::string("fork failed: ") + std::strerror(errno);
        close(reader);
        return run;
    }
    // Until the last writer is gone: a pipe then reads as its end, a
    // terminal as an error (EIO on Linux).
    for (;;) {
        // Each chunk starts the wait anew: the limit is on silence, not on the whole run.
        pollfd ready{reader, POLLIN, 0};
        const int polled = poll(&ready, 1, timeout_seconds * 1000);
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) {
            run.fault = "no end of output within " + std::to_string(timeout_seconds) + " seconds";
            // The group does not exist until the child has reached setpgid, hence the second kill
            // by process id.
            kill(-child, SIGKILL);
            kill(child, SIGKILL);
            break;
        }
        char chunk[4096];
        const ssize_t n = read(reader, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        run.output.append(chunk, static_cast<std::size_t>(n));
    }
    close(reader);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal, as by the kill above, gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace pitwise::testing

#endif
