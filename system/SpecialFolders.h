// Shell special folders by their CSIDL numbers: the install roots, the shared
// desktop and the shared Start-menu programs folder. The install and the
// uninstall build their folder names from the same lookups.
#pragma once
#include <string>

// The CSIDL numbers the installer and the uninstall use (the shell's own).
enum TCsidl : int {
    CsidlCommonPrograms = 23,          // 0x17 CSIDL_COMMON_PROGRAMS: Start-menu program group
    CsidlCommonDesktopDirectory = 25,  // 0x19 CSIDL_COMMON_DESKTOPDIRECTORY: desktop link
    CsidlCommonAppData = 35,           // 0x23 CSIDL_COMMON_APPDATA: application data root
    CsidlProgramFiles = 38,            // 0x26 CSIDL_PROGRAM_FILES: application root
    CsidlCommonDocuments = 46,         // 0x2E CSIDL_COMMON_DOCUMENTS: documents root
};

// The file-system path of a shell special folder as the shell gives it (no
// trailing backslash), or the empty text when the shell cannot resolve it.
std::string GetSpecialFolder(int Csidl);
