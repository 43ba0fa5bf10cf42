/*
 * Makes the short texts that the board's forms have in common, and cleans names for display. Track
 * names are converted from ISO 8859-1 to UTF-8, and file names are read as UTF-8 or, failing that,
 * as ISO 8859-1. Messages are put together with joined and filled, which copy their pieces as they
 * are, so control characters are removed separately by shown_text. Escaping for a particular form
 * is left to that form.
 */
#include "board/board_texts.hpp"

#include "base/text_encoding.hpp"
#include "image/name_tables.hpp"
#include "report/fact_texts.hpp"
#include "report/time_text.hpp"

namespace pitwise {
namespace {

// Bit 0 gives F1, so 0x03 with a space as separator gives "F1 F2". Bits past the end of kAidNames
// are ignored. The number is a single character, which is enough for the eight bits of `aids`.
void append_aid_numbers(std::string& out, std::uint8_t aids, std::string_view separator) {
    bool first = true;
    for (std::size_t i = 0; i < kAidNames.size(); ++i) {
        if ((aids & (1u << i)) == 0) continue;
        if (!first) out += separator;
        out += 'F';
        out += static_cast<char>('1' + i);
        first = false;
    }
}

// C0, DEL and C1. Code points from 0xA0 up are printable as far as this test goes.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

}  // namespace

// No value and zero differ: aids that were not read give an empty text, aids read as all off give
// "none".
std::string aids_text(const std::optional<std::uint8_t>& aids) {
    if (!aids) return {};
    if (*aids == 0) return "none";
    std::string text;
    append_aid_numbers(text, *aids, " ");
    return text;
}

// Only aids in use are listed, so a bit set in `logged` alone shows nothing. With in_use 0x03 and
// logged 0x02 the text is "F1 F2+".
std::string shown_aids_text(std::uint8_t in_use, std::uint8_t logged) {
    if (in_use == 0) return "none";
    std::string text;
    for (std::size_t i = 0; i < kAidNames.size(); ++i) {
        if ((in_use & (1u << i)) == 0) continue;
        if (!text.empty()) text += ' ';
        text += 'F';
        text += static_cast<char>('1' + i);
        if ((logged & (1u << i)) != 0) text += '+';
    }
    return text;
}

std::string track_text(std::int32_t index) { return latin1_to_utf8(track_name(index)); }

std::string track_title(std::int32_t index) {
    if (index >= 0 && index < kTrackCount) return track_text(index);
    return filled("%s (track %s)", {track_text(index), std::to_string(index)});
}

std::string file_text(std::string_view name) { return utf8_or_latin1(name); }

std::string board_file_text(const Board& board, std::string_view name) {
    switch (board.layout.file_names) {
        case FileNames::path: break;
        // Both slashes count as separators, whatever system the tool runs on. Without any slash
        // find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole name.
        case FileNames::base: name = name.substr(name.find_last_of("/\\") + 1); break;
        case FileNames::none: return {};
    }
    return file_text(name);
}

std::string lap_text(const BoardEntry& entry) {
    if (!entry.lap_ms) return {};
    std::string text(lap_time_text(*entry.lap_ms).view());
    if (entry.lap_from_fastest_lap) text += '*';
    return text;
}

// One of the two aids pieces is added in every case, so the text is never empty.
std::string rules_text(const BoardRules& rules) {
    std::string text;
    const auto add = [&text](std::string_view piece) {
        // The first piece brings the "Rules: " prefix and each later one a "; ", so the pieces can
        // come in any combination.
        text += text.empty() ? "Rules: " : "; ";
        text += piece;
    };
    if (rules.track_index) add(joined({"track ", track_text(*rules.track_index)}));
    if (rules.release) add(joined({"release ", release_text(*rules.release)}));
    // 0xFF has all eight bits set and stands for no limit on the aids, so they are not listed one
    // by one.
    if (rules.allowed_aids != 0xFF) {
        std::string aids = "aids allowed: ";
        if (rules.allowed_aids == 0) aids += "none";
        else append_aid_numbers(aids, rules.allowed_aids, ", ");
        add(aids);
    } else {
        add("every aid allowed");
    }
    for (const Requirement& requirement : rules.requirements) add(requirement.text);
    if (rules.entrants) add(filled("entrants: %s on the list", {std::to_string(rules.entrants->size())}));
    else if (rules.entrant_by == EntrantBy::folder) add("entrants: one per first folder");
    return text;
}

std::string joined(std::initializer_list<std::string_view> pieces) {
    std::size_t size = 0;
    for (const std::string_view piece : pieces) size += piece.size();
    std::string text;
    text.reserve(size);
    for (const std::string_view piece : pieces) text += piece;
    return text;
}

std::string filled(std::string_view format, std::initializer_list<std::string_view> values) {
    std::string text;
    const std::string_view* value = values.begin();
    for (std::size_t at = format.find("%s"); at != std::string_view::npos && value != values.end();
         at = format.find("%s")) {
        text += format.substr(0, at);
        text += *value++;
        format.remove_prefix(at + 2);
    }
    text += format;
    return text;
}

std::string shown_text(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const Utf8Char c = decode_utf8(utf8);
        // A byte that does not decode has length 0. It is counted as one byte so that the loop
        // moves on, and each such byte becomes a "?" of its own.
        const std::size_t length = c.length == 0 ? 1 : c.length;
        if (c.length == 0 || is_control(c.code_point)) out.push_back('?');
        else out.append(utf8.substr(0, length));
        utf8.remove_prefix(length);
    }
    return out;
}

// Counts code points, one for each byte that does not decode, in step with shown_text. A combining
// mark therefore counts as a character too.
std::size_t text_width(std::string_view utf8) {
    std::size_t width = 0;
    while (!utf8.empty()) {
        const std::size_t length = decode_utf8(utf8).length;
        utf8.remove_prefix(length == 0 ? 1 : length);
        ++width;
    }
    return width;
}

}  // namespace pitwise
