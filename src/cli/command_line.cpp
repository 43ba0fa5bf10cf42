/*
 * Turns a raw wide command line into arguments, then replaces those holding unquoted wildcards by
 * the names they match. split_command_line passes over the program name and calls read_argument
 * until the text ends; both advance one shared position. Removing the quotes loses where they
 * stood, so the flag set in read_argument carries that on to expand_arguments. There the argument
 * is cut into directory and pattern, and the names from the caller's lister are filtered and
 * sorted, both with the same case folding.
 */
#include "cli/command_line.hpp"

#include <algorithm>

namespace pitwise {
namespace {

bool is_blank(wchar_t c) { return c == L' ' || c == L'\t'; }

bool is_wildcard(wchar_t c) { return c == L'*' || c == L'?'; }

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/' || c == L':'; }

// Lower case for the ASCII letters and the ISO 8859-1 capitals (U+00C0 to
// U+00DE, but not the multiplication sign U+00D7), the letters that GP3's
// file and track names use.
wchar_t fold_case(wchar_t c) {
    if (c >= L'A' && c <= L'Z') return static_cast<wchar_t>(c + (L'a' - L'A'));
    // The small letter is 0x20 higher, so U+00C9 becomes U+00E9. Without the exception U+00D7
    // would equal U+00F7, the division sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<wchar_t>(c + 0x20);
    return c;
}

// Reads one argument from `line` at `pos`, which is not blank.
CommandArgument read_argument(std::wstring_view line, std::size_t& pos) {
    CommandArgument argument;
    bool in_quotes = false;
    // A quote left open is no error: the argument then runs to the end of the line, blanks
    // included.
    while (pos < line.size()) {
        const wchar_t c = line[pos];
        if (!in_quotes && is_blank(c)) break;
        if (c == L'\\') {
            std::size_t count = 0;
            // The whole run is counted first, because its meaning depends on whether a quote
            // follows it.
            while (pos < line.size() && line[pos] == L'\\') {
                ++count;
                ++pos;
            }
            if (pos < line.size() && line[pos] == L'"') {
                // Three backslashes and a quote give one backslash and a literal quote; two give
                // one backslash and leave the quote to open or close a part.
                argument.text.append(count / 2, L'\\');
                if (count % 2 == 1) {  // the quote is escaped: a literal one
                    argument.text.push_back(L'"');
                    ++pos;
                }
                // else the quote is read as a quote in the next round
            } else {
                argument.text.append(count, L'\\');
            }
            continue;
        }
        if (c == L'"') {
            // Only inside quotes is a pair literal. An argument of just two quotes opens and
            // closes, giving an empty argument.
            if (in_quotes && pos + 1 < line.size() && line[pos + 1] == L'"') {
                argument.text.push_back(L'"');
                pos += 2;
            } else {
                in_quotes = !in_quotes;
                ++pos;
            }
            continue;
        }
        // One quoted wildcard marks the whole argument, even if others in it are unquoted.
        if (in_quotes && is_wildcard(c)) argument.quoted_wildcard = true;
        argument.text.push_back(c);
        ++pos;
    }
    return argument;
}

}  // namespace

std::vector<CommandArgument> split_command_line(std::wstring_view line) {
    std::size_t pos = 0;
    // read_argument would not do here: in a quoted program name ending in a backslash, it would
    // take the closing quote as escaped.
    bool in_quotes = false;
    for (; pos < line.size(); ++pos) {  // the program name
        if (line[pos] == L'"') in_quotes = !in_quotes;
        else if (!in_quotes && is_blank(line[pos])) break;
    }
    std::vector<CommandArgument> arguments;
    for (;;) {
        while (pos < line.size() && is_blank(line[pos])) ++pos;
        if (pos == line.size()) break;
        arguments.push_back(read_argument(line, pos));
    }
    return arguments;
}

bool has_wildcard(std::wstring_view text) { return std::any_of(text.begin(), text.end(), is_wildcard); }

bool matches_pattern(std::wstring_view pattern, std::wstring_view name) {
    // Greedy matching that, on a mismatch, lets the last "*" take one more
    // character; this never needs to go back further than that "*".
    std::size_t p = 0, n = 0;
    std::size_t star = std::wstring_view::npos, star_name = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            star_name = n;
        } else if (p < pattern.size() && (pattern[p] == L'?' || fold_case(pattern[p]) == fold_case(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::wstring_view::npos) {
            // With "*ab" and "aab", the second "a" fails against "b"; the star then takes the
            // first "a" and matching restarts at the second.
            p = star + 1;
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    // A leftover "?" fails here: "a?" does not match "a", while "a*" does.
    return p == pattern.size();
}

std::wstring_view directory_part(std::wstring_view argument) {
    for (std::size_t i = argument.size(); i > 0; --i) {
        if (is_separator(argument[i - 1])) return argument.substr(0, i);
    }
    return {};
}

bool name_less(std::wstring_view a, std::wstring_view b) {
    const auto folded_less = [](wchar_t x, wchar_t y) { return fold_case(x) < fold_case(y); };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded_less)) return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded_less)) return false;
    // Keeps the order strict for std::sort: "B" and "b" fold alike, and "B" comes first by its
    // code unit.
    return a < b;
}

std::vector<ExpandedArgument> expand_arguments(const std::vector<CommandArgument>& arguments,
                                               DirectoryLister list_directory) {
    std::vector<ExpandedArgument> result;
    for (const CommandArgument& argument : arguments) {
        const std::wstring_view text = argument.text;
        const std::wstring directory(directory_part(text));
        const std::wstring_view pattern = text.substr(directory.size());
        if (argument.quoted_wildcard || !has_wildcard(pattern) || has_wildcard(directory)) {
            result.push_back({argument.text, false});
            continue;
        }
        std::vector<std::wstring> names;
        for (std::wstring& name : list_directory(directory)) {
            // "." and ".." need their own test because "*" would match them.
            if (name != L"." && name != L".." && matches_pattern(pattern, name)) names.push_back(std::move(name));
        }
        if (names.empty()) {
            result.push_back({argument.text, false});
            continue;
        }
        std::sort(names.begin(), names.end(), name_less);
        for (const std::wstring& name : names) result.push_back({directory + name, true});
    }
    return result;
}

}  // namespace pitwise
