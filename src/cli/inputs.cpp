/*
 * Holds the name, path and order rules that the header's folder walk applies to a folder's
 * entries. The walk sorts a listing, joins each entry's path, then picks by name and type. With
 * notes, the hidden test comes before the suffix test, so "._a.gp3" is passed over although it
 * ends in ".gp3".
 */
#include "cli/inputs.hpp"

#include <algorithm>

#include "pitwise/board.hpp"

namespace pitwise {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

bool has_gp3_suffix(std::string_view name) {
    constexpr std::string_view kSuffix = ".gp3";
    if (name.size() < kSuffix.size()) return false;
    const std::string_view end = name.substr(name.size() - kSuffix.size());
    return std::equal(end.begin(), end.end(), kSuffix.begin(), [](char a, char b) { return lower(a) == b; });
}

std::string joined_path(const std::string& folder, const std::string& name, char separator) {
    if (folder.empty()) return name;
    const char last = folder.back();
    // "C:" gets no separator: "C:\a.gp3" would start at the drive's root, while "C:a.gp3" stays in
    // its current folder.
    const bool ends_with_separator = last == '/' || (separator == '\\' && (last == '\\' || last == ':'));
    std::string path = folder;
    if (!ends_with_separator) path.push_back(separator);
    path += name;
    return path;
}

bool is_hidden_name(std::string_view name) { return name.starts_with('.') || name == "__MACOSX"; }

std::string other_entry_text(const FolderEntry& entry) {
    switch (entry.type) {
        case EntryType::folder_link: return "a link to a folder: not followed";
        case EntryType::other:
        case EntryType::file:
        case EntryType::folder: break;
    }
    return std::string(not_gp3_reason(entry.name));
}

void sort_entries(FolderListing& listing) {
    // std::string compares bytes as unsigned, so "B" sorts before "a" whatever the locale.
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
}

}  // namespace pitwise
