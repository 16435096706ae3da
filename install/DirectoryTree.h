// The folder tree of an installation (product::kDirectoryTree), created
// before the first file is placed. Each row is made with all missing parents
// and must exist as a folder afterwards; each has its own code so a stop
// tells which folder is missing. Folders that exist already are left as they
// are (an update).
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
//
// The documents and application-data folders and everything of the tree
// below them (rows 2, 3 and 6 to 16) lie where other users may write. Each
// of them is opened as the folder itself right after it is made, before
// anything is made inside it, and held open until the install's last step
// (TDataFolders, system/OwnFolder.h): a folder that is a link or leads
// elsewhere stops the install with its row's code, and so does one found
// replaced later, right before something is written into it.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "install/Errors.h"
#include "install/Locations.h"
#include "product/Names.h"
#include "system/OwnFolder.h"

namespace install {

// the install text a folder hangs below
const std::string& RootText(const TInstallDirs& dirs, product::Root root);

struct TTreeStep {
    std::string path;   // root text followed directly by the relative name
    product::Code code;
};
// The sixteen folders in creation order, with their codes.
std::vector<TTreeStep> DirectoryTreePlan(const TInstallDirs& dirs);

// true for the rows in the shared data folders (documents, application data)
bool IsDataFolderRow(const product::TTreeFolder& folder);

// The data folders of the tree, each opened as itself and held with its
// row's code. Moving it lets the folders go.
class TDataFolders {
public:
    // Opens path as a folder of its own and holds it; the row's code with
    // the cause when it is not.
    product::TStatus Hold(const std::string& path, product::Code code);
    // Checks, right before something is written into folder (a path of a
    // held folder, with its final backslash), that its path still leads to
    // the held folder; Ok for a folder that is not held here. A refusal
    // carries the folder's row code and the cause.
    product::TStatus Recheck(const std::string& folder) const;
    // Recheck of every held folder, in the tree's order: Ok, or the first
    // refusal.
    product::TStatus RecheckAll() const;
    // the handle of a held folder (access list and attributes); null when
    // the folder is not held
    HANDLE HandleOf(const std::string& folder) const;
    bool Empty() const { return held_.empty(); }
    void Release() { held_.clear(); }

private:
    struct THeld {
        sys::TOwnFolder folder;
        product::Code code;
    };
    const THeld* Find(const std::string& folder) const;
    std::vector<THeld> held_;
};

// The Everyone rule on a data folder (system/NtfsHelp.h): through the
// handle held here, so that the folder checked is the one whose list is read
// and written, or, for a folder not held, through
// TNTFSHelp::SetAccessRights, which opens it as itself first. False when
// the rule could not be added; the cause goes to the run's log.
bool GrantAccessRights(const TDataFolders& held, const std::string& folder);

// Creates them in order; the first folder missing afterwards stops the walk
// with its code and path (the rows after it are not attempted). Each data
// folder row is opened as itself right after it is made and held in held;
// a link or a folder that leads elsewhere stops the walk with its code.
product::TStatus CreateDirectoryTree(const TInstallDirs& dirs, TDataFolders& held);
// The same, letting the folders go at the end (tests of the tree alone).
inline product::TStatus CreateDirectoryTree(const TInstallDirs& dirs) {
    TDataFolders held;
    return CreateDirectoryTree(dirs, held);
}

} // namespace install
