// The raw command line of a Windows process, split into arguments the way the
// Microsoft C runtime splits it, and the expansion of "*" and "?" in those
// arguments. Windows shells pass patterns to the program unexpanded, so the
// tool expands them itself.
//
// Everything here is pure text handling over UTF-16/UTF-32 wide strings and
// builds on every system (so it is unit-tested everywhere); the directory
// listing is passed in by the caller (platform_windows.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/callable_ref.hpp"

namespace pitwise {

struct CommandArgument {
    std::wstring text;             // with its quotes and escaping backslashes removed
    bool quoted_wildcard = false;  // a "*" or "?" of it stood between double quotes
};

// Splits a full command line (program name first) and returns the arguments
// after the program name. Rules of the C runtime:
//   - arguments are separated by blanks and tabs outside double quotes;
//   - a double quote starts or ends a quoted part, which may sit inside an
//     argument ("a b"c is the one argument a bc);
//   - 2n backslashes before a double quote give n backslashes and the quote
//     keeps its meaning; 2n+1 give n backslashes and a literal quote;
//     backslashes elsewhere are literal;
//   - inside a quoted part, two double quotes give one literal quote and the
//     quoted part goes on;
//   - the program name ends at the first blank or tab outside quotes; its
//     quotes are dropped and backslashes are literal.
std::vector<CommandArgument> split_command_line(std::wstring_view line);

// True when `text` holds a "*" or a "?".
bool has_wildcard(std::wstring_view text);

// True when `name` matches `pattern` as a whole: "*" stands for any run of
// characters (also none), "?" for exactly one; other characters match
// themselves, upper and lower case counted as equal.
bool matches_pattern(std::wstring_view pattern, std::wstring_view name);

// The directory part of an argument: everything up to and including its last
// backslash, slash or drive colon; empty when it has none.
std::wstring_view directory_part(std::wstring_view argument);

// Ascending order with upper and lower case counted as equal (letters compare
// as lower case, like _stricmp); names equal in that order fall back to their
// exact code units, so the result never depends on the listing order.
bool name_less(std::wstring_view a, std::wstring_view b);

// Lists the names of all entries of a directory, given as an argument's
// directory part (empty for the current directory). An unreadable directory
// gives no names. "." and ".." may be among them.
using DirectoryLister = CallableRef<std::vector<std::wstring>(const std::wstring& directory)>;

// An argument after expansion.
struct ExpandedArgument {
    std::wstring text;
    bool from_pattern = false;  // a name that matched a pattern: a file name, never an option
};

// Replaces every argument that holds "*" or "?", none of them quoted, by the
// names that match it, "." and ".." left out, each with the argument's
// directory part in front, sorted with name_less, in the argument's place,
// each marked as coming from a pattern. A pattern that matches nothing, or
// whose wildcards are in its directory part, stays as written, as a typed
// argument. Other arguments pass unchanged.
std::vector<ExpandedArgument> expand_arguments(const std::vector<CommandArgument>& arguments,
                                               DirectoryLister list_directory);

}  // namespace pitwise
