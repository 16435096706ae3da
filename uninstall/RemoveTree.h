// Removal of a folder with everything in it, never through a link.
#pragma once
#include <functional>
#include <string>

#include "system/FileOps.h"

namespace uninstall {

// Receives each row of the removal list: "File: " + path or
// "Directory: " + path, with the path exactly as formed.
using RowFn = std::function<void(const std::string& row)>;

inline constexpr char kFileRowPrefix[] = "File: ";
inline constexpr char kDirectoryRowPrefix[] = "Directory: ";

// Removes dir (with or without a trailing backslash) and its content, depth
// first, in the order in which the file system lists the entries:
//  - entries are listed by dir + "\*.*"; entries with the system attribute
//    are neither listed nor touched (nor anything below them);
//  - a folder entry is removed by a RemoveTree of its own; any other entry
//    (formed as dir + "\" + name) has its attributes cleared, so that
//    read-only and hidden files go, and is deleted; then the row
//    "File: " + path is written;
//  - at the end dir itself is removed when it is empty, and the row
//    "Directory: " + dir is written.
// A row is written whether or not its deletion succeeded. Links are never
// followed: a junction or symbolic link (dir itself or an entry) is removed
// as the link, its target is untouched; an entry that the system opens at
// another place than the path named (a link it followed) is left alone.
// Each removal and what became of it also goes to the run's log.
void RemoveTree(const std::string& dir, const RowFn& row);

// One line of the run's log for a deletion: "removed <path>", or what kept it.
void LogDeletion(const std::string& path, sys::DeleteResult result);

} // namespace uninstall
