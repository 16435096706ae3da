// The uninstall run: removes the uninstall entry, the application folder,
// what the configuration file names, the application-data folder, the
// documents folder when it is empty, the shortcuts and the component
// registrations. Reports through callbacks; never touches a window.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "product/Names.h"
#include "product/StopCodes.h"
#include "uninstall/Guard.h"
#include "uninstall/RemoveTree.h"

namespace uninstall {

// What the run reads: the uninstall entry, product::kUninstallKey below
// HKEY_LOCAL_MACHINE, opened with full access and never created here, whose
// "InstallLocation" holds the application folder with its trailing
// backslash; and the configuration file, CSIDL_COMMON_APPDATA + "\Norvex2\"
// + product::kConfigFileName, an INI text (values empty when missing).
// Maximum length of one value read from the configuration file.
inline constexpr size_t kConfigValueMax = 2048;

// What a key of the configuration file's section "Locations" names, and how
// the run removes it.
enum class ConfigItem {
    Folder,     // removed as a tree (one that holds the projects folder waits for the question)
    Projects,   // the projects folder: removed as a tree only on the user's Yes
    File,       // deleted as a name
};
struct TConfigRemoval {
    const char* Key;
    ConfigItem Item;
    int Position;   // the progress position reached with this key
};
// The keys in removal order. The projects folder is asked about only when
// its value is not empty, and only then does the progress reach its
// position; the other positions are reached whatever the value.
inline constexpr TConfigRemoval kConfigRemovals[] = {
    {product::kCacheKey, ConfigItem::Folder, 3},
    {product::kTempKey, ConfigItem::Folder, 4},
    {product::kLibraryKey, ConfigItem::Folder, 5},
    {product::kProjectsKey, ConfigItem::Projects, 6},
    {product::kObjectsKey, ConfigItem::File, 7},
    {product::kTemplatesKey, ConfigItem::File, 8},
    {product::kFontCacheKey, ConfigItem::File, 9},
};

// The shortcuts of product::kShortcuts go too: the desktop link, then the
// program group's links in the table's order, then the group's folder.

// The question before the projects go (a confirmation box: question icon,
// Yes the default button, Escape or closing the box counts as No).
inline constexpr char kConfirmProjectsText[] = "Delete PROJECT directory\nand all project files ?";
inline constexpr char kConfirmProjectsCaption[] = "Confirm";

// The row for a path of the configuration file that lies outside the
// install's own folders and so is kept: kKeptRowPrefix + the path.
inline constexpr char kKeptRowPrefix[] = "Kept: ";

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

// Errors of the uninstall job: a step that stops the run returns a
// product::TStatus with its stop code, the path it concerns (the key, the
// install location) and, as detail, the cause for the run's log:
//   30  the uninstall key cannot be opened (entry untouched)
//   31  "InstallLocation" is empty or missing (entry untouched)
//   32-35  the install location is refused by the guard (Guard.h; the
//       entry is already deleted, no file has been touched)
// Everything after the guard goes on whatever happens: a removal that fails
// is a row and a line of the run's log (RemoveTree.h, LogDeletion), the
// self-removal reports its SelfRemovalStatus for the log (SelfRemoval.h),
// and the repair its rows (Repair.h). Nothing here throws.
struct UninstallResult {
    product::TStatus Status;        // Ok when the run went through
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
