#include "install/DirectoryTree.h"

#include "system/Files.h"
#include "system/RunLog.h"

namespace install {

const TTreeFolder kDirectoryTree[kTreeSize] = {
    {Root::AppDir, "", Code::TreeAppDir},
    {Root::DocsDir, "", Code::TreeDocsDir},
    {Root::AppDataDir, "", Code::TreeAppDataDir},
    {Root::AppDir, "Data", Code::TreeData},
    {Root::AppDir, "presets", Code::TreePresets},
    {Root::DocsDir, "cache", Code::TreeCache},
    {Root::DocsDir, "cache\\A", Code::TreeCacheA},
    {Root::DocsDir, "cache\\E", Code::TreeCacheE},
    {Root::DocsDir, "cache\\P", Code::TreeCacheP},
    {Root::DocsDir, "cache\\V", Code::TreeCacheV},
    {Root::DocsDir, "Library", Code::TreeLibrary},
    {Root::DocsDir, "Projects", Code::TreeProjects},
    {Root::DocsDir, "temp", Code::TreeTemp},
    {Root::ProjectsDir, "demo1", Code::TreeDemo1},
    {Root::ProjectsDir, "demo2", Code::TreeDemo2},
    {Root::ProjectsDir, "demo5", Code::TreeDemo2},
};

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

TStatus CreateDirectoryTree(const TInstallDirs& dirs) {
    for (const TTreeStep& step : DirectoryTreePlan(dirs)) {
        // the creation's own result is not used: the existence check decides
        bool existed = sys::IsDirectory(step.path);
        sys::CreateFolderWithParents(step.path);
        if (!existed && sys::IsDirectory(step.path)) sys::RunLog("created folder " + step.path);
        if (!sys::IsDirectory(step.path))
            return TStatus::Fail(step.code, step.path, "not a folder after creating it");
    }
    return TStatus();
}

} // namespace install
