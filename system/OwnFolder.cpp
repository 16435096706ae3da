#include "system/OwnFolder.h"

#include "system/FileOps.h"
#include "system/RunLog.h"

namespace sys {

namespace {

const DWORD kNoFollow = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;

std::string WithoutTrailingSeparators(std::string p) {
    while (p.size() > 3 && (p.back() == '\\' || p.back() == '/'))
        p.pop_back();
    return p;
}

// Every folder from the drive root down to path, opened without following a
// link: true when none of them is a reparse point. For systems that cannot
// name a handle's final path.
bool NoLinkOnTheWay(const std::string& path) {
    for (size_t i = 3; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '\\' && path[i] != '/')
            continue;
        const std::string part = path.substr(0, i);
        TFileHandle h(CreateFileA(part.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, kNoFollow, nullptr));
        BY_HANDLE_FILE_INFORMATION info = {};
        if (!h || !GetFileInformationByHandle(h.get(), &info) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return false;
    }
    return true;
}

// Classifies an opened handle against the path it was opened by.
FolderCheck Classify(HANDLE h, const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    if (!GetFileInformationByHandle(h, &info))
        return FolderCheck::Missing;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return FolderCheck::Link;
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return FolderCheck::NotAFolder;
    const std::wstring real = FinalPath(h);
    if (real.empty())
        return NoLinkOnTheWay(path) ? FolderCheck::Own : FolderCheck::Link;
    return SamePathText(real, Widen(path)) ? FolderCheck::Own : FolderCheck::Elsewhere;
}

} // namespace

const char* FolderCheckText(FolderCheck c) {
    switch (c) {
    case FolderCheck::Own: return "a folder of its own";
    case FolderCheck::Missing: return "cannot be opened";
    case FolderCheck::NotAFolder: return "is not a folder";
    case FolderCheck::Link: return "is a link (junction or symbolic link)";
    case FolderCheck::Elsewhere: return "leads to another place (a link was followed)";
    case FolderCheck::Replaced: return "was replaced by another folder";
    }
    return "?";
}

TOwnFolder TOwnFolder::Open(const std::string& path) {
    TOwnFolder f;
    f.path_ = path;
    const std::string p = WithoutTrailingSeparators(path);
    // the access list's rights when they can be had; a folder whose list we
    // may not change is still checked and held (its grant fails later)
    for (DWORD access : {DWORD(READ_CONTROL | WRITE_DAC | FILE_READ_ATTRIBUTES | SYNCHRONIZE),
                         DWORD(FILE_READ_ATTRIBUTES | SYNCHRONIZE)}) {
        f.handle_.reset(CreateFileA(p.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, kNoFollow, nullptr));
        if (f.handle_ || GetLastError() != ERROR_ACCESS_DENIED)
            break;
    }
    if (!f.handle_) {
        f.detail_ = GetLastError();
        f.check_ = FolderCheck::Missing;
        return f;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    f.check_ = Classify(f.handle_.get(), p, info);
    if (f.check_ != FolderCheck::Own) {
        f.detail_ = GetLastError();
        f.handle_.reset();
        return f;
    }
    f.volume_ = info.dwVolumeSerialNumber;
    f.indexHigh_ = info.nFileIndexHigh;
    f.indexLow_ = info.nFileIndexLow;
    return f;
}

std::string TOwnFolder::Cause() const {
    std::string text = path_ + " " + FolderCheckText(check_);
    if (check_ == FolderCheck::Missing)
        text += ": " + SystemErrorText(detail_);
    return text;
}

FolderCheck TOwnFolder::Recheck() const {
    if (!Ok())
        return check_;
    const std::string p = WithoutTrailingSeparators(path_);
    TFileHandle again(CreateFileA(p.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, kNoFollow, nullptr));
    if (!again)
        return FolderCheck::Missing;
    // The held folder was found at exactly this path when it was opened, so
    // what the path leads to now must be that same folder: a link in its
    // place or on the way shows as a reparse point (Windows) or as another
    // folder (a link the system follows, a folder put in its place).
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(again.get(), &info))
        return FolderCheck::Missing;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return FolderCheck::Link;
    if (info.dwVolumeSerialNumber != volume_ || info.nFileIndexHigh != indexHigh_ ||
        info.nFileIndexLow != indexLow_)
        return FolderCheck::Replaced;
    return FolderCheck::Own;
}

std::string TOwnFolder::RecheckCause(FolderCheck c) const {
    return path_ + " " + FolderCheckText(c);
}

FolderCheck CheckOwnFolder(const std::string& path) {
    const std::string p = WithoutTrailingSeparators(path);
    TFileHandle h(CreateFileA(p.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, kNoFollow, nullptr));
    if (!h)
        return FolderCheck::Missing;
    BY_HANDLE_FILE_INFORMATION info = {};
    return Classify(h.get(), p, info);
}

} // namespace sys
