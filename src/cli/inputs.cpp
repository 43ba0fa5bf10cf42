#include "cli/inputs.hpp"

#include <algorithm>

namespace pitwise {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Visits the .gp3 files below the folder `path`, which `listing` lists.
bool visit_folder(const std::string& path, FolderListing listing, const FolderWalk& walk, const FileVisitor& visit) {
    if (listing.error != 0) return visit(path, listing.error);
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    for (const FolderEntry& entry : listing.entries) {
        const std::string child = joined_path(path, entry.name, walk.separator);
        if (entry.type == EntryType::file && has_gp3_suffix(entry.name)) {
            if (!visit(child, 0)) return false;
        } else if (entry.type == EntryType::folder) {
            FolderListing below = walk.list_folder(child);
            // Gone, or no longer a folder, since the listing: nothing to read.
            if (below.is_folder && !visit_folder(child, std::move(below), walk, visit)) return false;
        }
    }
    return true;
}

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
    const bool ends_with_separator = last == '/' || (separator == '\\' && (last == '\\' || last == ':'));
    std::string path = folder;
    if (!ends_with_separator) path.push_back(separator);
    path += name;
    return path;
}

bool visit_files(const std::string& name, bool recursive, const FolderWalk& walk, const FileVisitor& visit) {
    if (!recursive) return visit(name, 0);
    FolderListing listing = walk.list_folder(name);
    if (!listing.is_folder) return visit(name, 0);
    return visit_folder(name, std::move(listing), walk, visit);
}

}  // namespace pitwise
