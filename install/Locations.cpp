#include "install/Locations.h"

#include "system/SpecialFolders.h"

namespace install {

const char* const kAppFolderName = "Corvana II";
const char* const kDataFolderName = "Norvex2";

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
    d.ProjectsDir = d.DocsDir + "Projects\\";
    d.LibraryDir = d.DocsDir + "Library\\";
    return d;
}

std::string ShownPath(const std::string& dir) {
    if (!dir.empty() && dir.back() == '\\') return dir.substr(0, dir.size() - 1);
    return dir;
}

} // namespace install
