#include "uninstall/RemoveTree.h"

#include <windows.h>

#include "system/FileOps.h"
#include "system/RunLog.h"
#include "system/UniqueHandle.h"

namespace uninstall {

namespace {

// Entries listed: read-only, hidden, folder and archive allowed; an entry
// with the system (or volume-label) attribute is not listed at all.
const DWORD kListedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE;   // 0x33
const DWORD kExcludedAttributes = ~kListedAttributes & (FILE_ATTRIBUTE_HIDDEN |
                                                         FILE_ATTRIBUTE_SYSTEM | 0x8 /* volume */ |
                                                         FILE_ATTRIBUTE_DIRECTORY);

bool Listed(const WIN32_FIND_DATAA& f) { return (f.dwFileAttributes & kExcludedAttributes) == 0; }

bool IsDotName(const char* n) { return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)); }

} // namespace

void LogDeletion(const std::string& path, sys::DeleteResult result) {
    DWORD error = GetLastError();
    switch (result) {
    case sys::DeleteResult::Deleted: sys::RunLog("removed " + path); break;
    case sys::DeleteResult::LinkRemoved: sys::RunLog("removed the link " + path); break;
    case sys::DeleteResult::Missing:
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            sys::RunLog("not there: " + path);
        else
            sys::RunLog("cannot open " + path + ": " + sys::SystemErrorText(error));
        break;
    case sys::DeleteResult::Kept:
        sys::RunLog("kept " + path + ": it leads elsewhere (a link), nothing there is touched");
        break;
    case sys::DeleteResult::Failed:
        sys::RunLog("cannot remove " + path + ": " + sys::SystemErrorText(error));
        break;
    }
}

void RemoveTree(const std::string& dir, const RowFn& row) {
    // the folder itself, looked at without following a link; each entry
    // below it, and the folder again at the end, is checked on its own right
    // before it goes
    sys::TOpenedEntry self = sys::OpenEntry(dir, false);
    if (self.Kind == sys::EntryKind::Own && self.IsDirectory()) {
        WIN32_FIND_DATAA f;
        sys::TFindHandle find(FindFirstFileA((dir + "\\*.*").c_str(), &f));
        if (find) {
            do {
                if (!Listed(f))
                    continue;
                std::string path = dir + "\\" + f.cFileName;
                if (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    if (!IsDotName(f.cFileName))
                        RemoveTree(path, row);
                    continue;
                }
                LogDeletion(path, sys::DeleteFileNoFollow(path));
                row(kFileRowPrefix + path);
            } while (FindNextFileA(find.get(), &f));
        }
    }
    if (self.IsDirectory() &&
        (self.Kind == sys::EntryKind::Own || self.Kind == sys::EntryKind::Link)) {
        self.Handle.reset();
        // an empty folder goes; a link goes as the link, its target stays
        LogDeletion(dir, sys::RemoveDirectoryNoFollow(dir));
    } else if (self.Kind == sys::EntryKind::Elsewhere) {
        LogDeletion(dir, sys::DeleteResult::Kept);
    }
    row(kDirectoryRowPrefix + dir);
}

} // namespace uninstall
