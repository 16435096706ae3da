// The folder tree of an installation, created before the first file is
// placed. Each row is made with all missing parents and must exist as a
// folder afterwards; each has its own code so a stop tells which folder is
// missing. Folders that exist already are left as they are (an update).
//
//   #   folder                     code
//   1   AppDir                     16
//   2   DocsDir                    17
//   3   AppDataDir                 18
//   4   AppDir + "Data"            19
//   5   AppDir + "presets"         52
//   6   DocsDir + "cache"          20
//   7   DocsDir + "cache\A"        21
//   8   DocsDir + "cache\E"        22
//   9   DocsDir + "cache\P"        23
//  10   DocsDir + "cache\V"        24
//  11   DocsDir + "Library"        25
//  12   DocsDir + "Projects"       26
//  13   DocsDir + "temp"           50
//  14   ProjectsDir + "demo1"      48
//  15   ProjectsDir + "demo2"      49
//  16   ProjectsDir + "demo5"      49
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "install/InstallCodes.h"
#include "install/Locations.h"

namespace install {

// the install text a folder hangs below
enum class Root { AppDir, DocsDir, AppDataDir, ProjectsDir, LibraryDir };
const std::string& RootText(const TInstallDirs& dirs, Root root);

struct TTreeFolder {
    Root root;
    const char* relative;   // empty: the root itself
    Code code;
};
constexpr size_t kTreeSize = 16;
extern const TTreeFolder kDirectoryTree[kTreeSize];

struct TTreeStep {
    std::string path;   // root text followed directly by the relative name
    Code code;
};
// The sixteen folders in creation order, with their codes.
std::vector<TTreeStep> DirectoryTreePlan(const TInstallDirs& dirs);

// Creates them in order; the first folder missing afterwards stops the walk
// with its code and path (the rows after it are not attempted).
TStatus CreateDirectoryTree(const TInstallDirs& dirs);

} // namespace install
