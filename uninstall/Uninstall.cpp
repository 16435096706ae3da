/*
 * Reads the application folder from the uninstall registry entry, deletes the entry, and stops if
 * the guard refuses that folder. Otherwise it lets the components unregister, then removes the
 * application folder, the paths the configuration file names, the install's own data and documents
 * folders, and the shortcuts. Progress positions go out through the events in a fixed order. The
 * projects folder, and any configured folder that holds it, wait for a single confirmation. Only
 * the steps up to the guard stop the run with a status; later failures become rows and log lines.
 */
#include "uninstall/Uninstall.h"

#include <windows.h>
#include <shlwapi.h>

#include <vector>

#include "system/FileOps.h"
#include "system/Files.h"
#include "system/OwnFolder.h"
#include "system/Process.h"
#include "system/RunLog.h"
#include "system/SpecialFolders.h"
#include "system/UniqueHandle.h"

namespace uninstall {

using product::Code;
using product::TStatus;

namespace {

// n counts the characters copied without the terminating zero, so a missing key gives "" and a
// longer value is cut to kConfigValueMax - 1 characters.
std::string ReadConfig(const std::string& file, const char* key) {
    std::vector<char> buf(kConfigValueMax, 0);
    DWORD n = GetPrivateProfileStringA(product::kLocationsSection, key, "", buf.data(),
                                       (DWORD)buf.size(), file.c_str());
    return std::string(buf.data(), n);
}

} // namespace

UninstallFolders ResolveUninstallFolders() {
    UninstallFolders f;
    f.CommonAppData = GetSpecialFolder(CsidlCommonAppData);
    f.CommonDocuments = GetSpecialFolder(CsidlCommonDocuments);
    f.CommonDesktop = GetSpecialFolder(CsidlCommonDesktopDirectory);
    f.CommonPrograms = GetSpecialFolder(CsidlCommonPrograms);
    for (const ProtectedFolder& p : kProtectedFolders)
        f.Protected.push_back(GetSpecialFolder(p.Csidl));
    return f;
}

UninstallResult RunUninstall(const UninstallFolders& folders,
                             const std::vector<std::string>& componentFiles,
                             const UninstallEvents& ev) {
    UninstallResult r;
    // Used only in the texts of the failure statuses.
    const std::string keyPath = std::string("HKLM\\") + product::kUninstallKey;

    // the uninstall entry: read the install location, then the key goes
    {
        // The handle lives in this block, so it is closed before SHDeleteKeyA removes the key
        // below.
        sys::TRegHandle key;
        LONG err = RegOpenKeyExA(HKEY_LOCAL_MACHINE, product::kUninstallKey, 0, KEY_ALL_ACCESS,
                                 key.put());
        if (err != ERROR_SUCCESS) {
            r.Status = TStatus::Fail(Code::NoUninstallKey, keyPath,
                                     "the uninstall entry " + keyPath + " cannot be opened: " +
                                         sys::SystemErrorText((DWORD)err));
            return r;
        }
        ev.Progress(1);
        // a missing value, or one that is not a string, reads as empty
        sys::ReadRegString(key.get(), product::kValueInstallLocation, r.InstallLocation);
        if (r.InstallLocation.empty()) {
            r.Status = TStatus::Fail(Code::NoInstallLocation, keyPath,
                                     std::string("the uninstall entry has no \"") +
                                         product::kValueInstallLocation + "\"");
            return r;
        }
    }
    // A failed deletion is only logged; the run goes on with the location already read.
    LSTATUS deleted = SHDeleteKeyA(HKEY_LOCAL_MACHINE, product::kUninstallKey);
    sys::RunLog("install location \"" + r.InstallLocation + "\"; uninstall entry " +
                (deleted == ERROR_SUCCESS ? std::string("deleted")
                                          : "not deleted: " + sys::SystemErrorText(deleted)));

    // The drive root for GetDriveTypeA: "C:\Apps\X\" gives "C:\".
    const std::string root = r.InstallLocation.substr(0, 3);
    const bool fixedDrive = GetDriveTypeA(root.c_str()) == DRIVE_FIXED;
    // The entry is already gone here, so a refused location leaves the entry deleted and no file
    // touched.
    const Code guard = CheckInstallLocation(r.InstallLocation, folders.Protected, fixedDrive);
    if (guard != Code::Ok) {
        r.Status = TStatus::Fail(guard, r.InstallLocation,
                                 "the install location \"" + r.InstallLocation +
                                     "\" is refused: " + product::CodeText(guard));
        return r;
    }

    // the components unregister themselves while their files are still
    // there; once the application folder is gone they no longer can
    for (const std::string& file : componentFiles)
        ev.Unregister(r.InstallLocation + file);

    ev.Progress(2);
    RemoveTree(r.InstallLocation, ev.Row);

    // what the configuration file names, only inside the install's own folders
    const OwnFolders own = OwnFoldersFrom(folders.CommonDocuments, folders.CommonAppData);
    // The configuration file lies inside the application-data folder, which is removed only after
    // this block has read every key.
    const std::string cfg = own.ApplicationData + "\\" + product::kConfigFileName;
    // a configuration file reached through a link is someone else's: what it
    // names is not looked at
    const sys::FolderCheck dataFolder = own.ApplicationData.empty()
                                            ? sys::FolderCheck::Missing
                                            : sys::CheckOwnFolder(own.ApplicationData);
    // Any other state than Own, Missing included, leaves every configured path alone; only Link
    // and Elsewhere are logged.
    if (dataFolder == sys::FolderCheck::Link || dataFolder == sys::FolderCheck::Elsewhere)
        sys::RunLog("configuration file not read: " + own.ApplicationData + " " +
                    sys::FolderCheckText(dataFolder));
    if (dataFolder == sys::FolderCheck::Own && sys::IsFile(cfg)) {
        auto keep = [&](const std::string& value) {
            sys::RunLog("kept \"" + value + "\": the configuration file names it outside " +
                        own.Documents + " and " + own.ApplicationData);
            ev.Row(kKeptRowPrefix + value);
        };
        // The projects folder goes only on the user's Yes: a folder value
        // that names or holds it waits for the answer.
        const std::string projects = ReadConfig(cfg, product::kProjectsKey);
        const std::string ownProjects =
            own.Documents.empty() ? "" : own.Documents + "\\" + product::kProjectsFolder;
        std::vector<std::string> waiting;
        // True when the value names or contains either the configured projects path or the default
        // projects folder under the documents folder.
        auto holdsProjects = [&](const std::string& value) {
            return (!projects.empty() && NamesOrContains(value, projects)) ||
                   (!ownProjects.empty() && NamesOrContains(value, ownProjects));
        };
        // Being outside the own folders is checked first, so such a folder is kept even when it
        // holds the projects folder; only inside ones are queued in waiting.
        auto removeFolder = [&](const std::string& value) {
            if (!IsInsideOwnFolders(value, own)) {
                keep(value);
            } else if (holdsProjects(value)) {
                sys::RunLog("\"" + value + "\" holds the projects folder: it waits for the question");
                waiting.push_back(value);
            } else {
                RemoveTree(value, ev.Row);
            }
        };
        auto deleteFile = [&](const std::string& value) {
            if (IsInsideOwnFolders(value, own))
                LogDeletion(value, sys::DeleteFileNoFollow(value));
            else
                keep(value);
        };
        // Runs at the projects entry of kConfigRemovals, after the folder entries before it may
        // have queued into waiting. With an empty value, or one outside the own folders, yes stays
        // false: no question is asked and every waiting folder is kept. Example: projects inside
        // the own folders, a temp value naming its parent; Yes removes the projects tree and then
        // the parent.
        auto removeProjects = [&](int position) {
            bool yes = false;
            if (!projects.empty()) {
                // a folder that would be kept anyway is not asked about
                const bool inside = IsInsideOwnFolders(projects, own);
                yes = inside && ev.ConfirmProjects();
                ev.Progress(position);
                if (!inside)
                    keep(projects);
                else if (yes)
                    RemoveTree(projects, ev.Row);
            }
            for (const std::string& w : waiting) {
                if (yes) {
                    RemoveTree(w, ev.Row);
                } else {
                    sys::RunLog("kept \"" + w + "\": it holds the projects folder, and the user "
                                "did not agree that the projects go");
                    ev.Row(kKeptRowPrefix + w);
                }
            }
        };
        for (const TConfigRemoval& item : kConfigRemovals) {
            if (item.Item == ConfigItem::Projects) {
                removeProjects(item.Position);
                continue;
            }
            const std::string value = ReadConfig(cfg, item.Key);
            // Reported before the empty check, so these positions are reached even for a missing
            // key.
            ev.Progress(item.Position);
            if (value.empty())
                continue;
            if (item.Item == ConfigItem::Folder)
                removeFolder(value);
            else
                deleteFile(value);
        }
    }

    // This removes the configuration file together with its folder, after its values have been
    // used.
    ev.Progress(10);
    if (!own.ApplicationData.empty())
        RemoveTree(own.ApplicationData, ev.Row);
    ev.Progress(11);
    if (!own.Documents.empty())   // only when empty by now
        LogDeletion(own.Documents, sys::RemoveDirectoryNoFollow(own.Documents));
    ev.Progress(12);

    // the shortcuts: the desktop link, the group's links, the group
    const std::string group = folders.CommonPrograms.empty()
                                  ? std::string()
                                  : folders.CommonPrograms + "\\" + product::kProgramGroupName;
    for (const product::TShortcut& link : product::kShortcuts) {
        const std::string& folder =
            link.folder == product::LinkFolder::Desktop ? folders.CommonDesktop : group;
        if (folder.empty())
            continue;
        const std::string path = folder + "\\" + link.linkName + product::kLinkExtension;
        LogDeletion(path, sys::DeleteFileNoFollow(path));
    }
    // The group folder comes after its links, so their deletion has already been tried.
    if (!group.empty())
        LogDeletion(group, sys::RemoveDirectoryNoFollow(group));
    // Status is still as constructed here, which the header calls Ok.
    return r;
}

} // namespace uninstall
