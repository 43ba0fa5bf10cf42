// Windows: names come as UTF-16, the command shell leaves "*" and "?" to the
// program, a console shows text through WriteConsoleW, and Explorer gives a
// program started from it a console window of its own that closes when the
// program ends.
//
// Folders for -r are listed with FindFirstFileW, names as UTF-16.
//
// The tool works on UTF-8 inside: each argument is converted from UTF-16 to
// UTF-8, and back to UTF-16 to open the file, so that a name in any script
// (日本語, Трасса, Łódź) reaches the file system unchanged. Redirected output
// gets the exact bytes of the other systems' build (binary mode, a bare "\n",
// stored text as ISO 8859-1), and the text report writes a name that fits
// ISO 8859-1 (Été.gp3) in it too, so that the file is in one encoding; a name
// beyond it stays UTF-8. A console gets characters, with the control
// characters of stored texts shown as '?'.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.hpp"
#include "cli/platform.hpp"
#include "cli/windows_console.hpp"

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

std::string convert_to_utf8(const std::wstring& text, DWORD flags) {
    const int wide_length = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, flags, text.data(), wide_length, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, flags, text.data(), wide_length, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

// The UTF-8 form of an argument. A file name on Windows may hold an unpaired
// surrogate, which UTF-8 cannot express; it becomes "?", so the name prints
// readably and then fails to open like any name with "?" in it.
std::string to_utf8(const std::wstring& text) {
    if (text.empty()) return {};
    std::string narrow = convert_to_utf8(text, WC_ERR_INVALID_CHARS);
    if (narrow.empty()) narrow = convert_to_utf8(windows_console::replace_unpaired_surrogates(text), 0);
    return narrow;
}

// A name in UTF-8 as UTF-16, to open it; false when it is not UTF-8.
bool to_wide(const std::string& name, std::wstring& wide) {
    wide.clear();
    if (name.empty()) return true;
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()), nullptr, 0);
    if (length <= 0) return false;
    wide.resize(static_cast<std::size_t>(length));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()), wide.data(),
                        length);
    return true;
}

// The C runtime's error number for a system error of a folder listing, so
// that its message reads as the other messages do ("Permission denied").
int error_number_of(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED: return EACCES;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_DIRECTORY: return ENOTDIR;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        default: return EIO;
    }
}

bool is_console(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

windows_console::ConsoleFacts console_facts() {
    windows_console::ConsoleFacts facts;
    facts.stdout_is_console = is_console(STD_OUTPUT_HANDLE);
    facts.stdin_is_console = is_console(STD_INPUT_HANDLE);
    DWORD processes[2];
    facts.console_processes = GetConsoleProcessList(processes, 2);
    return facts;
}

bool write_console(HANDLE console, std::wstring_view piece) {
    while (!piece.empty()) {
        DWORD written = 0;
        if (!WriteConsoleW(console, piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr) ||
            written == 0) {
            return false;
        }
        piece.remove_prefix(written < piece.size() ? written : piece.size());
    }
    return true;
}

// Standard output on a console: UTF-8 in, UTF-16 characters out.
class ConsoleSink final : public OutputSink {
public:
    explicit ConsoleSink(HANDLE console) : console_{console}, writer_(console_) {}
    ConsoleSink(const ConsoleSink&) = delete;  // writer_ refers to console_
    ConsoleSink& operator=(const ConsoleSink&) = delete;
    ~ConsoleSink() override { writer_.finish(); }

private:
    void put(std::string_view bytes) override {
        if (!writer_.put(bytes)) fail(EIO);
    }
    void push() override {
        if (!writer_.flush()) fail(EIO);
    }
    struct Console {
        HANDLE handle;
        bool operator()(std::wstring_view piece) const { return write_console(handle, piece); }
    };
    const Console console_;  // before writer_, which writes through it
    windows_console::WideConsoleWriter writer_;
};

// Reads console input up to the end of a line (Enter); also stops when the
// input ends or fails. An Enter typed while the report ran counts.
void wait_for_enter() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    wchar_t chars[64];
    for (;;) {
        DWORD read = 0;
        if (!ReadConsoleW(input, chars, 64, &read, nullptr) || read == 0) return;
        for (DWORD i = 0; i < read; ++i) {
            if (chars[i] == L'\r' || chars[i] == L'\n') return;
        }
    }
}

// The path in the form the wide API takes as it is: absolute, with the
// "\\?\" prefix (or "\\?\UNC\" for a share), so that names ending in "." or
// a blank, names like devices (AUX.gp3) and paths past 260 characters are
// the files they are. "." and ".." are resolved here, as the system would;
// nothing else of a name is changed. A drive-relative path ("C:lap.gp3")
// and one already so prefixed stay as they are.
std::wstring verbatim_path(const std::wstring& path) {
    if (path.empty() || path.rfind(L"\\\\?\\", 0) == 0) return path;
    std::wstring given = path;
    for (wchar_t& c : given) {
        if (c == L'/') c = L'\\';
    }
    std::wstring root;
    std::wstring rest;
    if (given.rfind(L"\\\\", 0) == 0) {
        root = L"\\\\?\\UNC\\";
        rest = given.substr(2);
    } else if (given.size() >= 3 && given[1] == L':' && given[2] == L'\\') {
        root = L"\\\\?\\" + given.substr(0, 3);
        rest = given.substr(3);
    } else if (given.size() >= 2 && given[1] == L':') {
        return path;
    } else {
        const DWORD length = GetCurrentDirectoryW(0, nullptr);
        if (length == 0) return path;
        std::wstring current(length, L'\0');
        current.resize(GetCurrentDirectoryW(length, current.data()));
        if (current.empty() || current.rfind(L"\\\\?\\", 0) == 0) return path;
        if (given[0] == L'\\') return verbatim_path(current.substr(0, 2) + given);  // the current drive's root
        return verbatim_path(current + L"\\" + given);
    }
    std::vector<std::wstring> parts;
    for (std::size_t at = 0; at <= rest.size();) {
        std::size_t end = rest.find(L'\\', at);
        if (end == std::wstring::npos) end = rest.size();
        const std::wstring part = rest.substr(at, end - at);
        if (part == L"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::wstring full = root;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) full += L'\\';
        full += parts[k];
    }
    return full;
}

}  // namespace

std::vector<Argument> program_arguments(int, char**) {
    const std::vector<CommandArgument> typed = split_command_line(GetCommandLineW());
    // "/?" alone is how Windows programs are asked for their usage. Mapped
    // before expansion, which would read it as the pattern "?" in the root.
    if (typed.size() == 1 && typed[0].text == L"/?") return {Argument{"-?", false}};
    std::vector<Argument> arguments;
    for (const ExpandedArgument& argument : expand_arguments(typed, list_directory)) {
        arguments.push_back(Argument{to_utf8(argument.text), argument.from_pattern});
    }
    return arguments;
}

FolderListing list_folder(const std::string& name) {
    FolderListing listing;
    std::wstring folder;
    if (!to_wide(name, folder)) return listing;
    folder = verbatim_path(folder);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return listing;
    listing.is_folder = true;
    const wchar_t last = folder.empty() ? L'\\' : folder.back();
    if (last != L'\\' && last != L'/' && last != L':') folder.push_back(L'\\');
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((folder + L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) listing.error = error_number_of(error);  // else: no entry at all
        return listing;
    }
    do {
        const std::wstring entry_name = entry.cFileName;
        if (entry_name == L"." || entry_name == L"..") continue;
        // A folder that is a reparse point (a symbolic link or a junction) is not followed.
        EntryType type = EntryType::file;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            type = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? EntryType::folder_link : EntryType::folder;
        }
        listing.entries.push_back({to_utf8(entry_name), type});
    } while (FindNextFileW(search, &entry));
    const DWORD error = GetLastError();
    if (error != ERROR_NO_MORE_FILES) listing.error = error_number_of(error);
    FindClose(search);
    return listing;
}

void prepare_process() {
    // Text mode would write "\n" as "\r\n" and end the output at a 0x1A.
    _setmode(_fileno(stdout), _O_BINARY);
}

std::FILE* open_for_reading(const std::string& name) {
    std::wstring wide;
    if (!to_wide(name, wide)) {
        errno = EINVAL;
        return nullptr;
    }
    std::FILE* stream = _wfopen(verbatim_path(wide).c_str(), L"rb");
    if (stream == nullptr) return nullptr;
    // Only a file on a disk is read: a pipe or a device would block or never end.
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        std::fclose(stream);
        errno = kNotARegularFile;
        return nullptr;
    }
    return stream;
}

StandardOutput standard_output() {
    StandardOutput out;
    if (windows_console::writes_wide_to_console(console_facts())) {
        out.sink = std::make_unique<ConsoleSink>(GetStdHandle(STD_OUTPUT_HANDLE));
        out.utf8 = true;
        out.terminal = true;
    } else {
        out.sink = std::make_unique<StreamSink>(stdout);
        out.latin1_names = true;
    }
    return out;
}

void print_error_line(const std::string& text) {
    if (is_console(STD_ERROR_HANDLE)) {
        write_console(GetStdHandle(STD_ERROR_HANDLE), windows_console::utf8_to_utf16(text + "\n"));
        return;
    }
    std::fputs(text.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

unsigned processors_available() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
    unsigned count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count > 0 ? count : 1;
}

TerminalWrite terminal_error_output() {
    if (!is_console(STD_ERROR_HANDLE)) return nullptr;
    return [](std::string_view text) {
        write_console(GetStdHandle(STD_ERROR_HANDLE), windows_console::utf8_to_utf16(text));
    };
}

void end_of_run(OutputSink& out) {
    out.flush();
    if (!windows_console::keeps_window_open(console_facts())) return;
    out.write(windows_console::kCloseWindowPrompt);
    out.flush();
    wait_for_enter();
}

}  // namespace pitwise::platform
