// The uninstall run: removes the uninstall entry, the application folder,
// what the configuration file names, the application-data folder, the
// documents folder when it is empty, the shortcuts and the component
// registrations. Reports through callbacks; never touches a window.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "uninstall/Guard.h"
#include "uninstall/RemoveTree.h"

namespace uninstall {

// The uninstall entry (HKEY_LOCAL_MACHINE), opened with full access and
// never created here; "InstallLocation" holds the application folder with
// its trailing backslash.
inline constexpr char kUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvana II";
inline constexpr char kInstallLocationValue[] = "InstallLocation";

// The configuration file: CSIDL_COMMON_APPDATA + kConfigFile, an INI text.
// From section "Locations" the run reads the folders "cache", "temp", "lib"
// and "prj" and the files "bbo", "lrl" and "sfc" (empty when missing).
inline constexpr char kConfigFile[] = "\\Norvex2\\Norvex2.cfg";
inline constexpr char kLocationsSection[] = "Locations";
// Maximum length of one value read from the configuration file.
inline constexpr size_t kConfigValueMax = 2048;

// The shortcuts: on the shared desktop, and the program group in the shared
// Start-menu programs folder with its four links, removed in this order.
inline constexpr char kDesktopLink[] = "\\Corvana.lnk";
inline constexpr char kProgramGroup[] = "\\Corvana II";
inline constexpr const char* kGroupLinks[] = {"\\Corvana 2.lnk", "\\Help.lnk", "\\ReadMe.lnk",
                                              "\\Uninstall.lnk"};

// The question before the projects go (a confirmation box: question icon,
// Yes the default button, Escape or closing the box counts as No).
inline constexpr char kConfirmProjectsText[] = "Delete PROJECT directory\nand all project files ?";
inline constexpr char kConfirmProjectsCaption[] = "Confirm";

// The row for a path of the configuration file that lies outside the
// install's own folders and so is kept: kKeptRowPrefix + the path.
inline constexpr char kKeptRowPrefix[] = "Kept: ";

// Fatal conditions of the run, as the program's error codes.
enum class UninstallCode : int32_t {
    Done = 0,
    NoUninstallKey = 30,     // the uninstall key cannot be opened (entry untouched)
    NoInstallLocation = 31,  // "InstallLocation" is empty or missing (entry untouched)
    // 32 to 35: the install location is refused (GuardCode); the entry is
    // already deleted then, and no file has been touched
};

// The special folders the run works with, as GetSpecialFolder gives them.
struct UninstallFolders {
    std::string CommonAppData;    // CSIDL_COMMON_APPDATA
    std::string CommonDocuments;  // CSIDL_COMMON_DOCUMENTS
    std::string CommonDesktop;    // CSIDL_COMMON_DESKTOPDIRECTORY
    std::string CommonPrograms;   // CSIDL_COMMON_PROGRAMS
    ProtectedPaths Protected;     // the paths of kProtectedFolders, in its order
};
// Resolves them from the shell.
UninstallFolders ResolveUninstallFolders();

struct UninstallEvents {
    std::function<void(int position)> Progress;   // 1 to 12 of 12
    RowFn Row;                                     // rows of the removal list
    std::function<bool()> ConfirmProjects;         // true: the projects go
    std::function<void(const std::string& componentPath)> Unregister;
};

struct UninstallResult {
    int32_t Code = 0;               // UninstallCode or GuardCode; 0 when done
    std::string Cause;              // what stopped the run, for the log
    std::string InstallLocation;    // as read from the entry
};

// The whole run; every removal, kept path and refusal also goes to the
// run's log (system/RunLog.h). componentFiles: the file names of the self-registering
// components, unregistered in this order as install location + name, right
// after the install location has passed its guard and before the
// application folder goes (afterwards their files would be gone).
UninstallResult RunUninstall(const UninstallFolders& folders,
                             const std::vector<std::string>& componentFiles,
                             const UninstallEvents& events);

} // namespace uninstall
