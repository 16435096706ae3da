// Deletion that never follows a link, shared by the jobs.
//
// Link-safe deletion. A name inside one of our folders may be a junction or
// a symbolic link that somebody planted there, pointing at a folder or file
// that is not ours. Deleting by path is not safe then: depending on the
// system the deletion may reach the link's target. So every deletion here
// first opens the entry itself (FILE_FLAG_OPEN_REPARSE_POINT, no link
// followed) and looks at what it got before it deletes through that same
// handle:
//   - the handle reports a reparse point: it is the link itself (Windows);
//     deleting through the handle removes the link, never its target;
//   - the handle leads to another path than the one named (the system
//     followed a link anyway, as Wine does for unix symbolic links, or a
//     folder on the way is a link): nothing is deleted;
//   - otherwise it is the entry itself, and it is deleted.
#pragma once
#include <windows.h>

#include <string>

#include "system/UniqueHandle.h"

namespace sys {

// What a name turned out to be when opened without following links.
enum class EntryKind {
    Missing,     // could not be opened (not there, or no access): Detail is the error
    Own,         // the entry itself, a plain file or folder at exactly that path
    Link,        // a junction or symbolic link, opened as the link itself
    Elsewhere,   // the system opened another path: a link it followed
};
const char* EntryKindText(EntryKind k);

// An entry opened for deletion.
struct TOpenedEntry {
    TFileHandle Handle;
    EntryKind Kind = EntryKind::Missing;
    DWORD Attributes = 0;   // of what the handle opened
    DWORD Detail = 0;       // GetLastError of a failed open
    bool IsDirectory() const { return (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
};

// Opens path (a file or a folder; a trailing backslash is allowed) without
// following a link and tells what it is. forDelete asks for the rights to
// delete it and to change its attributes; without it the handle only reads
// attributes (a folder opened so can still be listed: Wine lists a folder
// only when no handle of it may delete).
TOpenedEntry OpenEntry(const std::string& path, bool forDelete);
inline TOpenedEntry OpenEntryForDelete(const std::string& path) { return OpenEntry(path, true); }

// Marks an opened Own or Link entry for deletion; it goes when its handle is
// closed. clearAttributes first sets the attributes of an Own entry to
// normal, so that read-only and hidden files go; not those of a file with
// more than one name (a hard link): the attributes belong to every name of
// it, and only this name goes (a read-only one then stays). A folder that is not empty
// stays (false). Elsewhere and Missing entries are never touched (false).
bool DeleteOpenedEntry(const TOpenedEntry& entry, bool clearAttributes);

// What a link-safe deletion did.
enum class DeleteResult {
    Deleted,      // the file or empty folder is gone
    LinkRemoved,  // a link was removed; its target is untouched
    Missing,      // nothing could be opened at that path
    Kept,         // the path leads elsewhere (a link followed): nothing touched
    Failed,       // opened, but the deletion failed (in use, folder not empty ...)
};
const char* DeleteResultText(DeleteResult r);

// Deletes the file at path after clearing its attributes (clearAttributes
// false: as they are), or removes the link at path; never deletes what a
// link points to, nor a folder. A file with more than one name loses only
// this name and keeps its attributes.
DeleteResult DeleteFileNoFollow(const std::string& path, bool clearAttributes = true);

// Drops the read-only, hidden and system attributes of the file at path,
// through a handle opened without following a link, so that it can be
// replaced or deleted; only of a file that is ours alone: at exactly that
// path and with one name. was (when given) gets its attributes before
// (INVALID_FILE_ATTRIBUTES when nothing is there). True when nothing is in
// the way now: no file, no such attribute, or they were dropped; false for a
// link, a file that leads elsewhere or has other names and carries one of
// them, or a failed change.
bool ClearAttributesNoFollow(const std::string& path, DWORD* was = nullptr);
// Number of names (hard links) of the file behind an open handle; 0 when
// the system cannot tell.
DWORD LinkCount(HANDLE h);
// Removes the empty folder at path, or the folder link at path; never
// touches what a link points to, nor a file.
DeleteResult RemoveDirectoryNoFollow(const std::string& path);

// The path a handle really leads to, as "C:\dir\name" (no "\\?\" prefix);
// empty when the system cannot tell.
std::wstring FinalPath(HANDLE h);
// Two paths name the same place, by text: letter case, doubled backslashes
// and a trailing backslash do not count. Both must be full paths.
bool SamePathText(const std::wstring& a, const std::wstring& b);
// ANSI text to UTF-16 (system code page).
std::wstring Widen(const std::string& ansi);

} // namespace sys
