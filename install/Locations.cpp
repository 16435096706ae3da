/*
 * Reads the three shell special folders and derives the install directories below them, each
 * ending in one backslash. ShownPath strips that backslash again for display.
 */
#include "install/Locations.h"

#include "product/Names.h"
#include "system/SpecialFolders.h"

namespace install {

using namespace product;

TSpecialRoots ReadSpecialRoots() {
    TSpecialRoots r;
    r.ProgramFiles = GetSpecialFolder(CsidlProgramFiles);
    r.CommonDocuments = GetSpecialFolder(CsidlCommonDocuments);
    r.CommonAppData = GetSpecialFolder(CsidlCommonAppData);
    return r;
}

TInstallDirs ComputeInstallDirs(const TSpecialRoots& roots) {
    TInstallDirs d;
    d.AppDir = roots.ProgramFiles + "\\" + kAppFolderName + "\\";
    d.DocsDir = roots.CommonDocuments + "\\" + kDataFolderName + "\\";
    d.AppDataDir = roots.CommonAppData + "\\" + kDataFolderName + "\\";
    // Projects and Library are built on DocsDir, so they inherit its final backslash before their
    // own name.
    d.ProjectsDir = d.DocsDir + kProjectsFolder + "\\";
    d.LibraryDir = d.DocsDir + kLibraryFolder + "\\";
    return d;
}

// Only one backslash comes off: "C:\a\" becomes "C:\a", and an empty text stays empty.
std::string ShownPath(const std::string& dir) {
    if (!dir.empty() && dir.back() == '\\') return dir.substr(0, dir.size() - 1);
    return dir;
}

} // namespace install
