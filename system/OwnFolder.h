// A shared data folder opened as itself, never through a link.
//
// The application-data and documents folders lie where every user of the
// machine may create folders, and after the first install every user may
// change what is in them. Setup runs with administrator rights, so before it
// writes anything into one of them (a folder of the tree, a file, the access
// rule) it opens the folder without following a link
// (FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS) and uses it
// only when
//   - what it opened is a folder and not a reparse point (a junction or a
//     symbolic link is refused, whatever it points at), and
//   - the path the handle really leads to is the path it named (a link on
//     the way, or one the system followed anyway, as Wine does for unix
//     symbolic links, is refused). Where the system cannot tell the final
//     path (before Vista), every folder on the way is opened the same way
//     and none may be a reparse point.
// The folder is then held open: without FILE_SHARE_DELETE nobody can rename
// or remove it (and so put a link in its place) while the handle lives, and
// its access list is read and written through that same handle.
#pragma once
#include <windows.h>

#include <string>

#include "system/UniqueHandle.h"

namespace sys {

// What a folder path turned out to be.
enum class FolderCheck {
    Own,         // a plain folder at exactly that path
    Missing,     // cannot be opened (not there, no access): Detail is the error
    NotAFolder,  // a file stands there
    Link,        // a junction or symbolic link, at the path or on the way
    Elsewhere,   // the handle leads to another path (a link was followed)
    Replaced,    // a held folder's path now leads to another folder
};
const char* FolderCheckText(FolderCheck c);

// A folder opened as itself and held.
class TOwnFolder {
public:
    TOwnFolder() = default;
    TOwnFolder(TOwnFolder&&) noexcept = default;
    TOwnFolder& operator=(TOwnFolder&&) noexcept = default;

    // Opens path (with or without a trailing backslash) for reading and
    // writing its access list and reading its attributes (only the latter
    // when the list's rights are denied), shared for reading and writing
    // only, and checks it as above. Check() tells the outcome; the handle is
    // kept only for an Own folder.
    static TOwnFolder Open(const std::string& path);

    bool Ok() const { return check_ == FolderCheck::Own; }
    FolderCheck Check() const { return check_; }
    HANDLE Handle() const { return handle_.get(); }
    const std::string& Path() const { return path_; }
    // "C:\ProgramData\Norvex2\ is a link (junction or symbolic link)": for the run's log
    std::string Cause() const;

    // Opens the path again without following links and checks that it
    // still leads to the held folder (no reparse point, the same volume and
    // file index); Own, or what is wrong now. The held handle stays.
    FolderCheck Recheck() const;
    std::string RecheckCause(FolderCheck c) const;

private:
    TFileHandle handle_;
    std::string path_;
    FolderCheck check_ = FolderCheck::Missing;
    DWORD detail_ = 0;
    DWORD volume_ = 0, indexHigh_ = 0, indexLow_ = 0;
};

// The plain check without holding anything: Own, or what is wrong.
FolderCheck CheckOwnFolder(const std::string& path);

} // namespace sys
