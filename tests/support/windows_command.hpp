// Windows command lines for the tests. A Windows program receives one command
// line, not an argument vector, and splits it itself; these helpers write
// such lines and, on Windows, run one exactly as written.
#pragma once

#include <string>
#include <vector>

#include "support/run_tool.hpp"

namespace pitwise::testing {

// The command line that the C runtime's rules split back into `program`
// followed by exactly `arguments`. An argument is quoted when it is empty or
// holds a blank, a tab, a double quote, "*" or "?", so that patterns arrive
// as written and are not expanded.
std::string windows_command_line(const std::string& program, const std::vector<std::string>& arguments);

#if defined(_WIN32)
// Starts the process of `command_line` as it stands (the program is its first
// word, searched for as CreateProcess does), in `directory` (the current one
// when empty), standard input from NUL, and captures its output.
ToolRun run_command_line(const std::string& command_line, const std::string& directory = "");
#endif

}  // namespace pitwise::testing

#if defined(_WIN32)
// UTF-16 command lines, which can name files in any script and hold what no
// narrow code page can, such as an unpaired surrogate.
#include <windows.h>

#include <stdexcept>

namespace pitwise::testing {

// `program` in quotes, then the arguments as they stand (quote those that need it).
inline std::wstring wide_command_line(const std::wstring& program, const std::vector<std::wstring>& arguments) {
    std::wstring line = L"\"" + program + L"\"";
    for (const std::wstring& argument : arguments) line += L" " + argument;
    return line;
}

// As run_command_line, for a UTF-16 command line and folder.
inline ToolRun run_wide_command_line(const std::wstring& command_line, const std::wstring& directory = L"") {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                  OPEN_EXISTING, 0, nullptr);
    HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
    if (in == INVALID_HANDLE_VALUE || !CreatePipe(&out_read, &out_write, &inherit, 0) ||
        !CreatePipe(&err_read, &err_write, &inherit, 0)) {
        throw std::runtime_error("no pipes for the child");
    }
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    PROCESS_INFORMATION process{};
    std::wstring line = command_line;
    // Under Wine on a loaded machine a process start now and then fails for
    // a moment; that says nothing about the tool, so a start is tried again.
    BOOL started = FALSE;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0) Sleep(500);
        line = command_line;  // CreateProcessW may change the buffer it is given
        started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 directory.empty() ? nullptr : directory.c_str(), &startup, &process);
    }
    CloseHandle(in);
    CloseHandle(out_write);
    CloseHandle(err_write);
    const auto drain = [](HANDLE pipe) {
        std::string text;
        char chunk[65536];
        DWORD n = 0;
        while (ReadFile(pipe, chunk, sizeof chunk, &n, nullptr) && n > 0) text.append(chunk, n);
        CloseHandle(pipe);
        return text;
    };
    if (!started) {
        CloseHandle(out_read);
        CloseHandle(err_read);
        throw std::runtime_error("CreateProcessW failed");
    }
    ToolRun run;
    run.out = drain(out_read);  // the tool writes nothing to stderr, so this cannot block on it
    run.err = drain(err_read);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    run.status = code >= 0xC0000000u ? -1 : static_cast<int>(code);
    return run;
}

}  // namespace pitwise::testing
#endif
