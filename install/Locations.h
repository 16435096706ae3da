// The three install roots and the two folders below the documents root.
// Every directory text ends with exactly one backslash, so users of them
// append a relative name directly ("setup.exe", "Data\", "demo1\").
#pragma once
#include <string>

namespace install {

// The shell's special folders the roots hang below (empty when unresolved).
struct TSpecialRoots {
    std::string ProgramFiles;      // CSIDL_PROGRAM_FILES
    std::string CommonDocuments;   // CSIDL_COMMON_DOCUMENTS
    std::string CommonAppData;     // CSIDL_COMMON_APPDATA
};
// Asks the shell (GetSpecialFolder).
TSpecialRoots ReadSpecialRoots();

struct TInstallDirs {
    std::string AppDir;       // program files \ "Corvana II" \ .
    std::string DocsDir;      // shared documents \ "Norvex2" \ .
    std::string AppDataDir;   // shared application data \ "Norvex2" \ .
    std::string ProjectsDir;  // DocsDir + "Projects\"
    std::string LibraryDir;   // DocsDir + "Library\"
};

// An unresolved special folder leaves the bare appended name ("\Corvana II",
// the root of the current drive), as the shell's empty answer gives.
TInstallDirs ComputeInstallDirs(const TSpecialRoots& roots);

// A directory text as the wizard shows it: without its final backslash.
std::string ShownPath(const std::string& dir);

} // namespace install
