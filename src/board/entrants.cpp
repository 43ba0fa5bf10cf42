// Whose lap a file is: drivers' names as the board compares them, and the
// entrants list that maps drivers and senders' folders to entrants.
#include <string>
#include <vector>

#include "base/text_encoding.hpp"
#include "board/board_texts.hpp"
#include "pitwise/board.hpp"

namespace pitwise {
namespace {

// Invisible in most text, so compared_name drops it: two names that look alike then compare equal.
constexpr char32_t kSoftHyphen = 0xAD;
constexpr char32_t kNoBreakSpace = 0xA0;

// The no-break space counts as a blank, so a name holding one matches the same name typed with an
// ordinary space.
bool is_blank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == kNoBreakSpace; }
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

bool is_separator(char c) { return c == '/' || c == '\\'; }

// '/' between folders, none at either end.
std::string folder_form(std::string_view path) {
    // Runs of either slash become one "/", and a leading or trailing one is dropped:
    // "\teams\\red/" gives "teams/red". Parts such as ".." are not resolved.
    std::string out;
    for (const char c : path) {
        if (is_separator(c)) {
            if (!out.empty() && out.back() != '/') out.push_back('/');
        } else {
            out.push_back(c);
        }
    }
    if (!out.empty() && out.back() == '/') out.pop_back();
    return out;
}

// The folder `folder` is the folder of `path` (in folder_form) or one above it.
bool in_folder(const std::string& path, const std::string& folder) {
    // The character after the prefix must be "/", so "red" holds "red/lap" but not "redder/lap".
    // The size test comes first and keeps that index inside the path.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// One line of CSV: its cells, quotes as RFC 4180 has them; none when a quote is not closed.
std::optional<std::vector<std::string>> csv_cells(std::string_view line) {
    // Starting with one cell and adding one per comma gives a row one cell more than it has
    // separators, so empty cells are kept: "Ann,," has three.
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"') cells.back().push_back(c);
            else if (i + 1 < line.size() && line[i + 1] == '"') cells.back().push_back(line[++i]);
            else quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cells.emplace_back();
        } else {
            cells.back().push_back(c);
        }
    }
    // Each line is parsed alone, so a quoted cell cannot run on to the next line and is refused
    // here.
    if (quoted) return std::nullopt;
    return cells;
}

// Strips spaces and tabs at the ends only; text made of nothing else gives an empty string.
std::string trimmed(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    return std::string(text.substr(begin, text.find_last_not_of(" \t") - begin + 1));
}

}  // namespace

// Blanks at the ends are dropped and each run inside becomes one space, so "  Ann \t Lee " gives
// "Ann Lee". Case is kept. Bytes that do not decode are kept too, so names that differ in them
// stay different.
std::string compared_name(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    bool blank = false;
    while (!utf8.empty()) {
        const Utf8Char c = decode_utf8(utf8);
        const std::size_t length = c.length == 0 ? 1 : c.length;
        const std::string_view bytes = utf8.substr(0, length);
        utf8.remove_prefix(length);
        // Blanks are tested before controls because tab and newline are both; the other way round
        // "Ann\tLee" would become "AnnLee". The space is only noted here and written before the
        // next kept character, which is why none is left at the end.
        if (c.length != 0 && is_blank(c.code_point)) {
            blank = !out.empty();
            continue;
        }
        if (c.length != 0 && (is_control(c.code_point) || c.code_point == kSoftHyphen)) continue;
        if (blank) out.push_back(' ');
        blank = false;
        out += bytes;
    }
    return out;
}

// "red/day1/lap" gives "red"; a file that lies in no folder gives an empty string.
std::string first_folder(const BoardEntry& entry) {
    const std::string path = folder_form(entry.relative);
    const std::size_t slash = path.find('/');
    // A name that is not UTF-8 (a folder made elsewhere) is read as ISO 8859-1,
    // as the file column shows it, so every form of the board stays UTF-8.
    return slash == std::string::npos ? std::string() : utf8_or_latin1(path.substr(0, slash));
}

// With an entrants list the first row that fits decides, so narrow rows belong above wide ones. No
// value means that the list has no row for the file.
std::optional<std::string> entrant_of(const BoardEntry& entry, const BoardRules& rules) {
    const std::string driver = compared_name(latin1_to_utf8(entry.driver.value_or("")));
    if (rules.entrants) {
        const std::string path = folder_form(entry.relative);
        for (const Entrant& row : *rules.entrants) {
            // An empty cell puts no condition on the file, and a row with both cells filled needs
            // both to match. read_entrants has already put them in the forms compared here.
            if (!row.driver.empty() && row.driver != driver) continue;
            if (!row.folder.empty() && !in_folder(path, row.folder)) continue;
            return row.name;
        }
        return std::nullopt;
    }
    if (rules.entrant_by == EntrantBy::folder) {
        // A file outside any folder falls through to its driver's name.
        if (std::string folder = first_folder(entry); !folder.empty()) return folder;
    }
    return driver;
}

// On the first bad line the result is an empty list with a message, so no partly read list is
// returned.
EntrantsList read_entrants(std::string_view text) {
    EntrantsList list;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    bool header = true;
    // Numbers count every line, blank ones and comments included, so a message points to the line
    // an editor shows.
    for (std::size_t number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline takes all that is left, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string bare = trimmed(line);
        // Comments are skipped before the UTF-8 check, so their encoding does not matter.
        if (bare.empty() || bare.front() == '#') continue;
        const std::string at = std::to_string(number);
        if (!is_valid_utf8(line)) return {{}, filled("line %s is not UTF-8 text", {at})};
        const std::optional<std::vector<std::string>> cells = csv_cells(line);
        if (!cells) return {{}, filled("line %s: a quote is not closed", {at})};
        // The first line that is neither blank nor a comment has to be the header, and later rows
        // are read by its fixed order of cells.
        if (header) {
            if (cells->size() != 3 || trimmed((*cells)[0]) != "entrant" || trimmed((*cells)[1]) != "driver" ||
                trimmed((*cells)[2]) != "folder") {
                return {{}, filled("line %s: the first row must be the header entrant,driver,folder", {at})};
            }
            header = false;
            continue;
        }
        if (cells->size() != 3) return {{}, filled("line %s: a row has three cells: entrant,driver,folder", {at})};
        // The driver and folder are stored in the forms that entrant_of compares; stored as typed,
        // a doubled space or a backslash would stop a match.
        Entrant entrant{trimmed((*cells)[0]), compared_name((*cells)[1]), folder_form(trimmed((*cells)[2]))};
        if (entrant.name.empty()) return {{}, filled("line %s: the entrant's name is empty", {at})};
        if (entrant.driver.empty() && entrant.folder.empty()) {
            return {{}, filled("line %s: give the entrant a driver, a folder or both", {at})};
        }
        list.entrants.push_back(std::move(entrant));
    }
    // Still set when the text held nothing but blank lines and comments.
    if (header) return {{}, "the header row entrant,driver,folder is missing"};
    return list;
}

}  // namespace pitwise
