#include "cli/windows_console.hpp"

#include <utility>

#include "base/text_encoding.hpp"

namespace pitwise::windows_console {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

void append_code_point(std::wstring& out, char32_t code) {
    if (code < 0x10000) {
        out.push_back(static_cast<wchar_t>(code));
    } else {
        code -= 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
    }
}

bool is_high_surrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

bool writes_wide_to_console(const ConsoleFacts& facts) { return facts.stdout_is_console; }

bool keeps_window_open(const ConsoleFacts& facts) {
    return facts.stdout_is_console && facts.stdin_is_console && facts.console_processes == 1;
}

std::wstring utf8_to_utf16(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const Utf8Char c = decode_utf8(utf8);
        if (c.length == 0) {
            out.push_back(kReplacement);
            utf8.remove_prefix(1);
        } else {
            append_code_point(out, c.code_point);
            utf8.remove_prefix(c.length);
        }
    }
    return out;
}

std::wstring latin1_to_utf16(std::string_view latin1) { return utf8_to_utf16(latin1_to_utf8(latin1)); }

std::size_t complete_utf8_length(std::string_view utf8) {
    // Only the last three bytes can belong to a sequence still to be completed.
    const std::size_t size = utf8.size();
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto b = static_cast<unsigned char>(utf8[size - back]);
        if (is_continuation(b)) continue;
        const std::size_t length = utf8_sequence_length(b);
        return length > back ? size - back : size;
    }
    return size;
}

std::wstring replace_unpaired_surrogates(std::wstring_view text, wchar_t replacement) {
    std::wstring out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (is_high_surrogate(out[i]) && i + 1 < out.size() && is_low_surrogate(out[i + 1])) {
            ++i;  // a pair: one character
        } else if (is_high_surrogate(out[i]) || is_low_surrogate(out[i])) {
            out[i] = replacement;
        }
    }
    return out;
}

WideConsoleWriter::WideConsoleWriter(WritePiece write_piece, std::size_t capacity)
    : write_piece_(write_piece), capacity_(capacity < 4 ? 4 : capacity) {}

bool WideConsoleWriter::write_out(std::size_t length) {
    bool ok = true;
    std::size_t start = 0;
    while (start < length) {
        std::size_t piece = length - start;
        if (piece > capacity_) {
            // Cut at a character boundary; a sequence is at most 4 bytes, so
            // the cut never comes to lie at the start.
            piece = complete_utf8_length(std::string_view(pending_).substr(start, capacity_));
            if (piece == 0) piece = capacity_;
        }
        if (ok) ok = write_piece_(utf8_to_utf16(std::string_view(pending_).substr(start, piece)));
        start += piece;
    }
    pending_.erase(0, length);
    return ok;
}

bool WideConsoleWriter::put(std::string_view utf8) {
    pending_.append(utf8);
    const std::size_t line_end = pending_.rfind('\n');
    if (line_end != std::string::npos) return write_out(line_end + 1) && (pending_.size() < capacity_ || flush());
    if (pending_.size() >= capacity_) return flush();
    return true;
}

bool WideConsoleWriter::flush() { return write_out(complete_utf8_length(pending_)); }

bool WideConsoleWriter::finish() { return write_out(pending_.size()); }

}  // namespace pitwise::windows_console
