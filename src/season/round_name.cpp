/*
 * Names a round by the last part of its folder's path: "gp/monza//" gives "monza".
 */
#include <string>
#include <string_view>

#include "pitwise/season.hpp"

namespace pitwise {

std::string round_name(std::string_view folder, char separator) {
    const auto is_separator = [separator](char c) { return c == '/' || c == separator; };
    std::size_t end = folder.size();
    while (end > 0 && is_separator(folder[end - 1])) --end;
    std::size_t start = end;
    while (start > 0 && !is_separator(folder[start - 1])) --start;
    // With nothing but separators, as in "/", the folder is returned as given.
    return std::string(start == end ? folder : folder.substr(start, end - start));
}

}  // namespace pitwise
