// File and folder helpers of the jobs: existence tests, folder creation with
// parents, and copies that replace a target even when it is read-only,
// hidden or a system file (CopyFile refuses such a target on its own).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace sys {

// true when path names an existing folder (its attributes can be read and
// include the directory attribute)
bool IsDirectory(const std::string& path);
// true when path names an existing file that is not a folder
bool IsFile(const std::string& path);

// Creates the folder and every missing parent; folders that exist are
// accepted. The result says whether the folder exists afterwards.
bool CreateFolderWithParents(const std::string& path);

// Drops the read-only, hidden and system attributes of an existing file so
// that it can be replaced or deleted; true when nothing is in the way. Never
// through a link, and never of a file with more than one name (false then).
bool MakeReplaceable(const std::string& path);

// Copies source over target (an existing target is replaced even when it is
// read-only, hidden or a system file); the copy keeps the source's date. The
// copy is made beside the target first and renamed over it when whole, so a
// failure (full disk, target in use, a folder at the target) leaves the old
// target unchanged and no partial file; GetLastError tells why. Only the
// target's name is replaced: another name of a hard-linked target keeps
// the old content, and a read-only target that is a link or has other
// names is refused (ERROR_ACCESS_DENIED).
bool CopyFileOver(const std::string& source, const std::string& target);

// The same with the new content given in memory (size bytes at data);
// lastWrite (a FILETIME's value, 0: the time of writing) becomes the
// target's date. A target that is not there yet is written under its own
// name straight away (there is nothing to keep; a failed write takes its
// partial file away again).
bool WriteFileOver(const void* data, size_t size, uint64_t lastWrite, const std::string& target);

// Writes size bytes at data to path as a new file (failing with
// ERROR_FILE_EXISTS, touching nothing, when a file of that name is there),
// with lastWrite as its date unless 0. false with GetLastError set, and no
// file left, when it cannot be written whole.
bool WriteNewFile(const std::string& path, const void* data, size_t size, uint64_t lastWrite);

// Writes all n bytes at data to the open file h; a device that takes nothing
// more (a disk filling up) fails with ERROR_DISK_FULL rather than with no
// error at all. false with GetLastError set.
bool WriteAll(void* h, const void* data, size_t n);
// Sets the open file's last-write time to a FILETIME's value.
bool SetLastWriteTime(void* h, uint64_t fileTime);

// Deletes a file, also a read-only one; true when it is gone afterwards
// (also when it was not there). Never through a link (a link goes as itself;
// a file the system reaches through one stays) and, for a file with more
// than one name, only this name, its attributes unchanged (a read-only one
// stays).
bool DeleteFileForce(const std::string& path);

// The folder part of a path with its final backslash ("C:\a\b.txt" ->
// "C:\a\"); empty when the path has no folder.
std::string FolderOf(const std::string& path);

} // namespace sys
