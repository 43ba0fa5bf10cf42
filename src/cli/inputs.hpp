// The files that the names on the command line stand for. A name stands for
// itself; with -r, a folder stands for every file below it whose name ends
// in ".gp3" (in any case), found depth first with each folder's entries in
// the byte order of their names (a sub-folder's files at the sub-folder's
// place). Symbolic links to folders met on the way are not followed; a
// folder named on the command line is read even through a link. A folder
// that cannot be read stands for itself, with the reason.
//
// The folder listing is passed in by the caller (the platform layer), so the
// walk builds and is tested on every system.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pitwise {

enum class EntryType {
    file,    // a regular file, or a link to one
    folder,  // a folder (not a link to one)
    other,   // a link to a folder, a broken link, a device, a pipe, ...
};

struct FolderEntry {
    std::string name;
    EntryType type = EntryType::other;
};

struct FolderListing {
    bool is_folder = false;  // false: the name is no folder (or does not exist); read it as a file
    int error = 0;           // a folder that cannot be read: the system's error number
    std::vector<FolderEntry> entries;  // "." and ".." left out, in any order
};

// Lists the folder `path`, following a link that `path` itself is.
using FolderLister = std::function<FolderListing(const std::string& path)>;

struct FolderWalk {
    FolderLister list_folder;
    char separator = '/';  // put between a folder and an entry's name: '/', or '\\' on Windows
};

// Called for each file in order: its name, and 0, or the error number of a
// folder that cannot be read. Returns false to stop the walk.
using FileVisitor = std::function<bool(const std::string& name, int folder_error)>;

// Visits the files that `name` stands for; false when a visit stopped the walk.
bool visit_files(const std::string& name, bool recursive, const FolderWalk& walk, const FileVisitor& visit);

// True when the name ends in ".gp3", upper or lower case.
bool has_gp3_suffix(std::string_view name);

// `folder` and `name` with the separator between them, unless `folder`
// already ends with one ("/", or with '\\' also "\" and a drive's ":").
std::string joined_path(const std::string& folder, const std::string& name, char separator);

}  // namespace pitwise
