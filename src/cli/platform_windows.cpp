// Windows: the command shell leaves "*" and "?" to the program, and standard
// output starts in text mode, which would turn "\n" into "\r\n".
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "cli/command_line.hpp"
#include "cli/platform.hpp"

// The MinGW-w64 start-up code expands wildcards in argv when this is nonzero.
// The tool reads the raw command line and expands patterns itself, knowing
// which of them were quoted, so the runtime's own expansion stays off.
extern "C" {
int _dowildcard = 0;
}

namespace pitwise::platform {
namespace {

std::vector<std::wstring> list_directory(const std::wstring& directory) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((directory + L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        names.emplace_back(entry.cFileName);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

// The narrow form of a name in the ANSI code page, the one fopen expects.
// A character the code page lacks becomes "?", and that file then fails to
// open, as it would for any program that takes its arguments through argv.
std::string to_ansi(const std::wstring& text) {
    if (text.empty()) return {};
    const int wide_length = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_ACP, 0, text.data(), wide_length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), wide_length, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

}  // namespace

std::vector<std::string> program_arguments(int, char**) {
    std::vector<std::string> arguments;
    for (const std::wstring& argument : expand_arguments(split_command_line(GetCommandLineW()), list_directory)) {
        arguments.push_back(to_ansi(argument));
    }
    return arguments;
}

void prepare_standard_output() { _setmode(_fileno(stdout), _O_BINARY); }

}  // namespace pitwise::platform
