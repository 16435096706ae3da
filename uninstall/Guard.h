// What the uninstall may delete, decided on texts alone (plain C++).
//
// The uninstall runs with administrator rights and takes its paths from two
// places that are not fully ours: the "InstallLocation" value of the
// uninstall entry and the configuration file, which lies in the shared
// application-data folder where every user may write. So:
//
//  - the install location is refused when it names no folder of its own:
//    fewer than 3 characters, not a full local path ("X:\..."), a drive
//    root, one of the protected folders below in any spelling (letter case,
//    trailing backslashes, doubled backslashes, trailing dots or blanks of a
//    name), or a folder that contains one of them;
//  - and it is taken only where an install can have put it: strictly inside
//    a program-files folder (CSIDL_PROGRAM_FILES or CSIDL_PROGRAM_FILESX86)
//    on a fixed drive, never inside the Windows folder, never inside a user
//    profile. Anything else is refused with code 32;
//  - a path from the configuration file is removed only when it lies inside
//    the install's own documents directory or application-data directory
//    (strictly below them, never the folder itself).
//
// Texts are compared with ASCII letter case folded. What the texts cannot
// show (short 8.3 names, links on the way) is caught at deletion time: a
// deletion only happens when the opened entry sits exactly at the path
// named (system/FileOps.h).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "product/StopCodes.h"

namespace uninstall {

// A shell special folder the uninstall never removes, nor any folder that
// contains it. Code: the guard's code when the install location is this
// folder in any spelling (32 to 35, product/StopCodes.h; product::CodeText
// says what a refused location is, for the run's log).
struct ProtectedFolder {
    int Csidl;
    const char* Name;
    product::Code Code;
};

// The protected folders by CSIDL number. The first three are the ones the
// install location is compared with first, in this order.
inline constexpr ProtectedFolder kProtectedFolders[] = {
    {0x24, "CSIDL_WINDOWS", product::Code::LocationIsWindows},
    {0x17, "CSIDL_COMMON_PROGRAMS", product::Code::LocationIsPrograms},
    {0x26, "CSIDL_PROGRAM_FILES", product::Code::LocationIsProgramFiles},
    {0x25, "CSIDL_SYSTEM", product::Code::LocationNotOwn},
    {0x29, "CSIDL_SYSTEMX86", product::Code::LocationNotOwn},
    {0x2A, "CSIDL_PROGRAM_FILESX86", product::Code::LocationNotOwn},
    {0x2B, "CSIDL_PROGRAM_FILES_COMMON", product::Code::LocationNotOwn},
    {0x2C, "CSIDL_PROGRAM_FILES_COMMONX86", product::Code::LocationNotOwn},
    {0x23, "CSIDL_COMMON_APPDATA", product::Code::LocationNotOwn},
    {0x2E, "CSIDL_COMMON_DOCUMENTS", product::Code::LocationNotOwn},
    {0x19, "CSIDL_COMMON_DESKTOPDIRECTORY", product::Code::LocationNotOwn},
    {0x16, "CSIDL_COMMON_STARTMENU", product::Code::LocationNotOwn},
    {0x3E, "CSIDL_PROFILES", product::Code::LocationNotOwn},
    {0x28, "CSIDL_PROFILE", product::Code::LocationNotOwn},
    {0x05, "CSIDL_PERSONAL", product::Code::LocationNotOwn},
    {0x10, "CSIDL_DESKTOPDIRECTORY", product::Code::LocationNotOwn},
    {0x02, "CSIDL_PROGRAMS", product::Code::LocationNotOwn},
    {0x0B, "CSIDL_STARTMENU", product::Code::LocationNotOwn},
    {0x1A, "CSIDL_APPDATA", product::Code::LocationNotOwn},
    {0x1C, "CSIDL_LOCAL_APPDATA", product::Code::LocationNotOwn},
};
inline constexpr size_t kProtectedFolderCount =
    sizeof(kProtectedFolders) / sizeof(kProtectedFolders[0]);

// The paths of kProtectedFolders, in its order, as GetSpecialFolder gives
// them (empty when the shell cannot resolve one; an empty one protects
// nothing).
using ProtectedPaths = std::vector<std::string>;

// "c:/A\\b. \" -> "c:\a\b": the comparable form of a full local path:
// separators as backslashes, no doubled or trailing backslash (a drive root
// keeps its own, "c:\"), trailing dots and blanks of each name dropped, ASCII
// letters in lower case. Empty when the text is no full local path ("X:\"
// first), or holds a "." or ".." name, a wildcard or a second colon.
std::string ComparablePath(const std::string& path);

// True when the comparable form is a drive root ("c:\").
bool IsDriveRoot(const std::string& comparable);

// True when path lies strictly below folder (both full local paths).
bool IsStrictlyInside(const std::string& path, const std::string& folder);

// The guard of the install location: Ok, or the code that refuses it. The
// exact comparisons with the first three protected folders come first
// (fewer than 3 characters: 32; equal texts: 33, 34, 35), then the same
// three in any spelling, then the rest (32): another protected folder or
// one containing it, a folder inside the Windows folder or inside a user
// profile (CSIDL_PROFILES, CSIDL_PROFILE), and a folder not strictly inside
// a program-files folder, or on a drive that is not fixed (fixedDrive: the
// location's drive is a fixed one, as GetDriveType tells).
product::Code CheckInstallLocation(const std::string& location, const ProtectedPaths& protectedPaths,
                               bool fixedDrive);

// The install's own folders: the documents directory and the application
// data directory, each the special folder + "\Norvex2". A special folder
// that could not be resolved gives no own folder.
struct OwnFolders {
    std::string Documents;     // CSIDL_COMMON_DOCUMENTS + "\Norvex2", or empty
    std::string ApplicationData; // CSIDL_COMMON_APPDATA + "\Norvex2", or empty
};
OwnFolders OwnFoldersFrom(const std::string& commonDocuments, const std::string& commonAppData);

// True when a path named by the configuration file lies strictly inside one
// of the own folders, and so may be removed.
bool IsInsideOwnFolders(const std::string& path, const OwnFolders& own);

// True when path names folder or contains it, in any spelling (both full
// local paths). A folder of the configuration file that names or contains
// the projects folder goes only when the user has agreed that the projects
// go.
bool NamesOrContains(const std::string& path, const std::string& folder);

} // namespace uninstall
