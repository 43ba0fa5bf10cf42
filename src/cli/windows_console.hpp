// The Windows console without the Windows API: the decisions the Windows
// program takes from what its standard handles are, and the text conversions
// behind WriteConsoleW. Pure code that builds on every system, so that it is
// unit-tested everywhere; platform_windows.cpp feeds it the facts and does the
// system calls.
//
// Wide text here is UTF-16: every wchar_t holds one UTF-16 code unit, also
// where wchar_t is wider (Linux), so the tests see what Windows gets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/callable_ref.hpp"

namespace pitwise::windows_console {

// What the program finds out about its standard handles at start and end.
struct ConsoleFacts {
    bool stdout_is_console = false;        // GetConsoleMode succeeds on the output handle
    bool stdin_is_console = false;         // GetConsoleMode succeeds on the input handle
    unsigned long console_processes = 0;   // GetConsoleProcessList's count; 0 when it failed
};

// True when the report is shown through WriteConsoleW (as UTF-16 converted
// from UTF-8); false when the bytes go to a file or pipe unchanged.
bool writes_wide_to_console(const ConsoleFacts& facts);

// True when the window is to stay open until Enter: the console was made for
// this process alone (Explorer started it: a double-click, or files dropped
// onto it), the report is on that console and Enter can be read from it.
// Never under cmd or PowerShell (they share the console), never with output
// redirected, never when standard input is not a console (nothing could end
// the wait).
bool keeps_window_open(const ConsoleFacts& facts);

// The text printed before waiting for Enter.
inline constexpr std::string_view kCloseWindowPrompt = "\nPress Enter to close this window.";

// UTF-8 to UTF-16, read with decode_utf8 (base/text_encoding.hpp). A byte
// that does not start a well-formed sequence (a stray continuation byte, an
// overlong form, a surrogate, a value past U+10FFFF or a sequence cut short)
// gives U+FFFD and the decoding goes on at the next byte.
std::wstring utf8_to_utf16(std::string_view utf8);

// ISO 8859-1 (the game's stored texts) to UTF-16, by way of UTF-8, the form
// the report takes on a console.
std::wstring latin1_to_utf16(std::string_view latin1);

// The length of the longest start of `utf8` that does not end inside a
// multi-byte sequence: `utf8.size()` unless its last bytes begin a sequence
// that the bytes still to come would complete.
std::size_t complete_utf8_length(std::string_view utf8);

// `text` with every unpaired surrogate (a UTF-16 code unit that UTF-8 cannot
// express) replaced by `replacement`. The Windows program puts "?" there: no
// Windows file name holds one, so such a name fails to open instead of
// naming another file.
std::wstring replace_unpaired_surrogates(std::wstring_view text, wchar_t replacement = L'?');

// Collects UTF-8 text for a console and hands it on as UTF-16 pieces: at
// every line end, when `capacity` bytes are waiting, and on flush. A piece
// always ends at a character boundary, so that a character is never split
// between two pieces (WriteConsoleW would show a split one as two
// replacement characters), and holds at most `capacity` bytes' worth.
class WideConsoleWriter {
public:
    // Writes one piece; false when it could not be written. The writer keeps
    // it: what it refers to must outlive the writer.
    using WritePiece = CallableRef<bool(std::wstring_view piece)>;

    explicit WideConsoleWriter(WritePiece write_piece, std::size_t capacity = 4096);

    // Takes bytes; false when a piece failed to be written.
    bool put(std::string_view utf8);
    // Hands on everything waiting up to the last character boundary; the
    // start of a character whose other bytes are still to come stays.
    bool flush();
    // Hands on everything waiting, a cut-short character as U+FFFD.
    bool finish();

    std::size_t waiting() const { return pending_.size(); }

private:
    bool write_out(std::size_t length);

    WritePiece write_piece_;
    std::size_t capacity_;
    std::string pending_;
};

}  // namespace pitwise::windows_console
