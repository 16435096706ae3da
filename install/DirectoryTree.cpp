#include "install/DirectoryTree.h"

#include <windows.h>

#include <cstring>

#include "system/Files.h"
#include "system/NtfsHelp.h"
#include "system/RunLog.h"

namespace install {

using namespace product;

const std::string& RootText(const TInstallDirs& dirs, Root root) {
    switch (root) {
    case Root::AppDir: return dirs.AppDir;
    case Root::DocsDir: return dirs.DocsDir;
    case Root::AppDataDir: return dirs.AppDataDir;
    case Root::ProjectsDir: return dirs.ProjectsDir;
    case Root::LibraryDir: return dirs.LibraryDir;
    }
    return dirs.AppDir;
}

std::vector<TTreeStep> DirectoryTreePlan(const TInstallDirs& dirs) {
    std::vector<TTreeStep> plan;
    for (const TTreeFolder& f : kDirectoryTree)
        plan.push_back({RootText(dirs, f.root) + f.relative, f.code});
    return plan;
}

bool IsDataFolderRow(const TTreeFolder& folder) {
    return folder.root != Root::AppDir;
}

namespace {

// "C:" and "C:" name the same held folder
std::string WithSlash(const std::string& p) {
    return !p.empty() && p.back() == '\\' ? p : p + '\\';
}

} // namespace

TStatus TDataFolders::Hold(const std::string& path, Code code) {
    sys::TOwnFolder f = sys::TOwnFolder::Open(WithSlash(path));
    if (!f.Ok())
        return TStatus::Fail(code, path, "refused: " + f.Cause());
    held_.push_back({std::move(f), code});
    return TStatus();
}

const TDataFolders::THeld* TDataFolders::Find(const std::string& folder) const {
    const std::string want = WithSlash(folder);
    for (const THeld& h : held_)
        if (_stricmp(h.folder.Path().c_str(), want.c_str()) == 0)
            return &h;
    return nullptr;
}

TStatus TDataFolders::Recheck(const std::string& folder) const {
    const THeld* h = Find(folder);
    if (!h)
        return TStatus();
    const sys::FolderCheck c = h->folder.Recheck();
    if (c == sys::FolderCheck::Own)
        return TStatus();
    return TStatus::Fail(h->code, folder, "refused: " + h->folder.RecheckCause(c));
}

TStatus TDataFolders::RecheckAll() const {
    for (const THeld& h : held_) {
        const sys::FolderCheck c = h.folder.Recheck();
        if (c != sys::FolderCheck::Own)
            return TStatus::Fail(h.code, h.folder.Path(), "refused: " + h.folder.RecheckCause(c));
    }
    return TStatus();
}

HANDLE TDataFolders::HandleOf(const std::string& folder) const {
    const THeld* h = Find(folder);
    return h ? h->folder.Handle() : nullptr;
}

bool GrantAccessRights(const TDataFolders& held, const std::string& folder) {
    const HANDLE h = held.HandleOf(folder);
    if (!h)
        return TNTFSHelp().SetAccessRights(folder);
    if (sys::GrantEveryoneThrough(h) != sys::AclGrant::Failed)
        return true;
    sys::RunLog("access rights for " + folder + ": " + sys::SystemErrorText(GetLastError()));
    return false;
}

TStatus CreateDirectoryTree(const TInstallDirs& dirs, TDataFolders& held) {
    held.Release();
    for (size_t row = 0; row < kDirectoryTree.size(); ++row) {
        const TTreeStep step{RootText(dirs, kDirectoryTree[row].root) +
                                 kDirectoryTree[row].relative,
                             kDirectoryTree[row].code};
        // the creation's own result is not used: the existence check decides
        bool existed = sys::IsDirectory(step.path);
        sys::CreateFolderWithParents(step.path);
        if (!existed && sys::IsDirectory(step.path)) sys::RunLog("created folder " + step.path);
        if (!sys::IsDirectory(step.path))
            return TStatus::Fail(step.code, step.path, "not a folder after creating it");
        // nothing goes into a data folder before it is known to be itself
        if (IsDataFolderRow(kDirectoryTree[row])) {
            TStatus st = held.Hold(step.path, step.code);
            if (!st.Ok())
                return st;
        }
    }
    return TStatus();
}

} // namespace install
