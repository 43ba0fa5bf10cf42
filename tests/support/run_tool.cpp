#include "support/run_tool.hpp"

#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/windows_command.hpp"

#if defined(_WIN32)
#include <windows.h>

#include <cstdio>
#include <random>
#include <thread>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#endif

namespace pitwise::testing {

namespace {

std::string quote_for_windows(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"*?") == std::string::npos) return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;  // pending, written once the next character is known
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and the quote escaped;
        // elsewhere they stand for themselves.
        if (c == '"') {
            quoted.append(2 * backslashes + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        quoted.push_back(c);
        backslashes = 0;
    }
    quoted.append(2 * backslashes, '\\');  // they precede the closing quote
    quoted.push_back('"');
    return quoted;
}

}  // namespace

std::string windows_command_line(const std::string& program, const std::vector<std::string>& arguments) {
    // The program name knows no escapes; quotes only keep its blanks in.
    std::string line = "\"";
    line += program;
    line += '"';
    for (const std::string& argument : arguments) {
        line += ' ';
        line += quote_for_windows(argument);
    }
    return line;
}

#if defined(_WIN32)

namespace {

// Narrow text as the "A" functions of the Windows API read it, in the ANSI
// code page, so that a narrow name means here what it meant to them.
std::wstring from_ansi(const std::string& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

// UTF-8 for an error message.
std::string to_utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    std::string narrow(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), static_cast<int>(narrow.size()), nullptr, nullptr);
    return narrow;
}

// Reads a pipe to its end and closes it.
std::string drain(HANDLE pipe) {
    std::string text;
    char chunk[65536];
    DWORD n = 0;
    while (ReadFile(pipe, chunk, sizeof chunk, &n, nullptr) && n > 0) text.append(chunk, n);
    CloseHandle(pipe);
    return text;
}

struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
};

// A pipe whose write end the child inherits and whose read end it does not.
Pipe inheritable_pipe() {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Pipe pipe;
    if (!CreatePipe(&pipe.read, &pipe.write, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
    SetHandleInformation(pipe.read, HANDLE_FLAG_INHERIT, 0);
    return pipe;
}

// The one process runner of the Windows tests. `application` is the program
// to start, or null for the first word of `command_line`, searched for as
// CreateProcess does; the working folder is `directory` (the current one
// when empty) and standard input comes from `stdin_path` (NUL when empty).
ToolRun run_process(const wchar_t* application, const std::wstring& command_line, const std::wstring& directory,
                    const std::wstring& stdin_path) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE in = CreateFileW(stdin_path.empty() ? L"NUL" : stdin_path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + to_utf8(stdin_path));
    const Pipe out = inheritable_pipe();
    const Pipe err = inheritable_pipe();

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out.write;
    startup.hStdError = err.write;
    PROCESS_INFORMATION process{};
    // Under Wine on a loaded machine a process start now and then fails for
    // a moment; that says nothing about the tool, so a start is tried again.
    BOOL started = FALSE;
    DWORD start_error = 0;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0) Sleep(500);
        std::wstring line = command_line;  // the call may change the buffer it is given
        started = CreateProcessW(application, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 directory.empty() ? nullptr : directory.c_str(), &startup, &process);
        if (!started) start_error = GetLastError();
    }
    CloseHandle(in);
    CloseHandle(out.write);
    CloseHandle(err.write);
    if (!started) {
        CloseHandle(out.read);
        CloseHandle(err.read);
        throw std::runtime_error("CreateProcess failed (error " + std::to_string(start_error) +
                                 ") for: " + to_utf8(command_line));
    }
    // Both pipes at once: a child that fills the one not being read would
    // otherwise wait for ever, and the test with it.
    ToolRun run;
    std::thread err_reader([&] { run.err = drain(err.read); });
    run.out = drain(out.read);
    err_reader.join();
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Codes from 0xC0000000 on are exceptions that ended the process.
    run.status = code >= 0xC0000000u ? -1 : static_cast<int>(code);
    return run;
}

}  // namespace

ToolRun run_command_line(const std::string& command_line, const std::string& directory) {
    return run_process(nullptr, from_ansi(command_line), from_ansi(directory), L"");
}

ToolRun run_wide_command_line(const std::wstring& command_line, const std::wstring& directory) {
    return run_process(nullptr, command_line, directory, L"");
}

ToolRun run_tool(const std::string& binary, const std::vector<std::string>& arguments,
                 const std::string& directory, const std::string& stdin_path) {
    // Absolute before the child changes directory: a build path such as
    // /work/build/src/pitwise.exe names the current drive's root.
    const std::string program = std::filesystem::absolute(binary).string();
    return run_process(from_ansi(program).c_str(), from_ansi(windows_command_line(program, arguments)),
                       from_ansi(directory), from_ansi(stdin_path));
}

ScratchDir::ScratchDir() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "pitwise-test-%08x", static_cast<unsigned>(random()));
        const std::filesystem::path candidate = base / name;
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate.string();
            return;
        }
    }
    throw std::runtime_error("no scratch directory in " + base.string());
}

#else

namespace {

// Reads both pipes to their ends, whichever has something, so that a child
// that fills the one not being read cannot wait for ever, and the test with it.
void drain_both(int out_fd, int err_fd, ToolRun& run) {
    pollfd pipes[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* const texts[2] = {&run.out, &run.err};
    int open = 2;
    char chunk[65536];
    while (open > 0) {
        if (poll(pipes, 2, -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        for (int k = 0; k < 2; ++k) {
            if (pipes[k].fd < 0 || pipes[k].revents == 0) continue;
            const ssize_t n = read(pipes[k].fd, chunk, sizeof chunk);
            if (n > 0) {
                texts[k]->append(chunk, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                pipes[k].fd = -1;  // its end, or an error: poll passes over it from now on
                --open;
            }
        }
    }
}

}  // namespace

ToolRun run_tool(const std::string& binary, const std::vector<std::string>& arguments,
                 const std::string& directory, const std::string& stdin_path) {
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
    if (pipe(err_pipe) != 0) {
        close(out_pipe[0]);
        close(out_pipe[1]);
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = fork();
    if (child < 0) {
        for (const int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        const int in = open(stdin_path.empty() ? "/dev/null" : stdin_path.c_str(), O_RDONLY);
        if (in >= 0) dup2(in, 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        // Only the three standard descriptors go on to the program.
        for (const int fd : {in, out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
            if (fd > 2) close(fd);
        }
        if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    ToolRun run;
    drain_both(out_pipe[0], err_pipe[0], run);
    close(out_pipe[0]);
    close(err_pipe[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pitwise-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

#endif

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace pitwise::testing
