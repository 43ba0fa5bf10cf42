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

#include <string>
#include <string_view>
#include <vector>

#include "cli/callable_ref.hpp"

namespace pitwise {

// The error number of a name that is no regular file (a pipe, a device):
// it is never read. No system error number is negative.
inline constexpr int kNotARegularFile = -1;

enum class EntryType {
    file,            // a regular file, or a link to one
    folder,          // a folder (not a link to one)
    folder_link,     // a link to a folder: never followed
    other,           // a broken link, a device, a pipe, ...
};

struct FolderEntry {
    std::string name;
    EntryType type = EntryType::other;
};

struct FolderListing {
    bool is_folder = false;  // false: the name is no folder (or does not exist); read it as a file
    // A folder that cannot be read: the system's error number. With
    // is_folder false: why the name could not even be looked at (0 when it
    // is simply no folder, or gone).
    int error = 0;
    std::vector<FolderEntry> entries;  // "." and ".." left out, in any order
};

// Lists the folder `path`, following a link that `path` itself is.
using FolderLister = CallableRef<FolderListing(const std::string& path)>;

struct FolderWalk {
    FolderLister list_folder;  // refers to what lists: that must outlive the walk
    char separator = '/';  // put between a folder and an entry's name: '/', or '\\' on Windows
};

// True when the name ends in ".gp3", upper or lower case.
bool has_gp3_suffix(std::string_view name);

// What the board's walk tells beside the .gp3 files: every other entry met,
// with what it is, and the hidden ones passed over (names beginning with
// "." and "__MACOSX", which archivers and systems leave behind).
struct WalkNotes {
    struct Other {
        std::string path;
        std::string what;  // "not a .gp3 file", ...
    };
    std::vector<Other> others;
    std::size_t passed_over = 0;
};

// A name the board's walk passes over.
bool is_hidden_name(std::string_view name);
// What an entry that is no .gp3 file to read is, in words.
std::string other_entry_text(const FolderEntry& entry);

// `folder` and `name` with the separator between them, unless `folder`
// already ends with one ("/", or with '\\' also "\" and a drive's ":").
std::string joined_path(const std::string& folder, const std::string& name, char separator);

// The entries of a listing in the byte order of their names.
void sort_entries(FolderListing& listing);

// Visits the .gp3 files below the folder `path`, which `listing` lists.
// With `notes` (the board), hidden entries are passed over and counted,
// other entries noted, and a folder that is gone since the listing visited
// with its error.
template <typename Visit>
bool visit_folder(const std::string& path, FolderListing listing, const FolderWalk& walk, Visit& visit,
                  WalkNotes* notes) {
    if (listing.error != 0) return visit(path, listing.error);
    sort_entries(listing);
    for (const FolderEntry& entry : listing.entries) {
        const std::string child = joined_path(path, entry.name, walk.separator);
        if (notes != nullptr && is_hidden_name(entry.name)) {
            ++notes->passed_over;
        } else if (has_gp3_suffix(entry.name) &&
                   (entry.type == EntryType::file || (notes != nullptr && entry.type == EntryType::other))) {
            // The board reads a pipe or a device of that name too, to say that it is no file.
            if (!visit(child, 0)) return false;
        } else if (entry.type == EntryType::folder) {
            FolderListing below = walk.list_folder(child);
            // Gone, or no longer a folder, since the listing: nothing to read.
            if (below.is_folder && !visit_folder(child, std::move(below), walk, visit, notes)) return false;
            if (!below.is_folder && notes != nullptr && below.error != 0 && !visit(child, below.error)) return false;
        } else if (notes != nullptr) {
            notes->others.push_back({child, other_entry_text(entry)});
        }
    }
    return true;
}

// Visits the files that `name` stands for, calling visit(name, folder_error)
// for each in order: 0, or the error number of a folder that cannot be read.
// A visit returns false to stop the walk; then this returns false too.
template <typename Visit>
bool visit_files(const std::string& name, bool recursive, const FolderWalk& walk, Visit&& visit,
                 WalkNotes* notes = nullptr) {
    if (!recursive) return visit(name, 0);
    FolderListing listing = walk.list_folder(name);
    if (!listing.is_folder) return visit(name, 0);
    return visit_folder(name, std::move(listing), walk, visit, notes);
}

}  // namespace pitwise
