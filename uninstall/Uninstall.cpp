#include "uninstall/Uninstall.h"

#include <windows.h>
#include <shlwapi.h>

#include <vector>

#include "system/FileOps.h"
#include "system/Files.h"
#include "system/OwnFolder.h"
#include "system/RunLog.h"
#include "system/SpecialFolders.h"
#include "system/UniqueHandle.h"

namespace uninstall {

namespace {

// A string value of an open key; empty when missing or not a string.
std::string ReadString(HKEY key, const char* name) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0)
        return {};
    std::vector<char> buf(size + 1, 0);
    if (RegQueryValueExA(key, name, nullptr, &type, (BYTE*)buf.data(), &size) != ERROR_SUCCESS)
        return {};
    return std::string(buf.data());
}

std::string ReadConfig(const std::string& file, const char* key) {
    std::vector<char> buf(kConfigValueMax, 0);
    DWORD n = GetPrivateProfileStringA(kLocationsSection, key, "", buf.data(), (DWORD)buf.size(),
                                       file.c_str());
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

    // the uninstall entry: read the install location, then the key goes
    {
        sys::TRegHandle key;
        LONG err = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_ALL_ACCESS, key.put());
        if (err != ERROR_SUCCESS) {
            r.Code = (int32_t)UninstallCode::NoUninstallKey;
            r.Cause = std::string("the uninstall entry HKLM\\") + kUninstallKey +
                      " cannot be opened: " + sys::SystemErrorText((DWORD)err);
            return r;
        }
        ev.Progress(1);
        r.InstallLocation = ReadString(key.get(), kInstallLocationValue);
        if (r.InstallLocation.empty()) {
            r.Code = (int32_t)UninstallCode::NoInstallLocation;
            r.Cause = std::string("the uninstall entry has no \"") + kInstallLocationValue + "\"";
            return r;
        }
    }
    LSTATUS deleted = SHDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallKey);
    sys::RunLog("install location \"" + r.InstallLocation + "\"; uninstall entry " +
                (deleted == ERROR_SUCCESS ? std::string("deleted")
                                          : "not deleted: " + sys::SystemErrorText(deleted)));

    const std::string root = r.InstallLocation.substr(0, 3);
    const bool fixedDrive = GetDriveTypeA(root.c_str()) == DRIVE_FIXED;
    GuardCode guard = CheckInstallLocation(r.InstallLocation, folders.Protected, fixedDrive);
    if (guard != GuardCode::Ok) {
        r.Code = (int32_t)guard;
        r.Cause = "the install location \"" + r.InstallLocation + "\" is refused: " +
                  GuardCodeText(guard);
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
    const std::string cfg = folders.CommonAppData + kConfigFile;
    // a configuration file reached through a link is someone else's: what it
    // names is not looked at
    const sys::FolderCheck dataFolder = own.ApplicationData.empty()
                                            ? sys::FolderCheck::Missing
                                            : sys::CheckOwnFolder(own.ApplicationData);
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
        const std::string projects = ReadConfig(cfg, "prj");
        const std::string ownProjects = own.Documents.empty() ? "" : own.Documents + "\\Projects";
        std::vector<std::string> waiting;
        auto holdsProjects = [&](const std::string& value) {
            return (!projects.empty() && NamesOrContains(value, projects)) ||
                   (!ownProjects.empty() && NamesOrContains(value, ownProjects));
        };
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
        std::string value = ReadConfig(cfg, "cache");
        ev.Progress(3);
        if (!value.empty())
            removeFolder(value);
        value = ReadConfig(cfg, "temp");
        ev.Progress(4);
        if (!value.empty())
            removeFolder(value);
        value = ReadConfig(cfg, "lib");
        ev.Progress(5);
        if (!value.empty())
            removeFolder(value);
        value = projects;
        bool yes = false;
        if (!value.empty()) {
            // a folder that would be kept anyway is not asked about
            bool inside = IsInsideOwnFolders(value, own);
            yes = inside && ev.ConfirmProjects();
            ev.Progress(6);
            if (!inside)
                keep(value);
            else if (yes)
                RemoveTree(value, ev.Row);
        }
        for (const std::string& w : waiting) {
            if (yes) {
                RemoveTree(w, ev.Row);
            } else {
                sys::RunLog("kept \"" + w + "\": it holds the projects folder, and the user did "
                            "not agree that the projects go");
                ev.Row(kKeptRowPrefix + w);
            }
        }
        for (auto [key, position] : {std::pair{"bbo", 7}, {"lrl", 8}, {"sfc", 9}}) {
            value = ReadConfig(cfg, key);
            ev.Progress(position);
            if (!value.empty())
                deleteFile(value);
        }
    }

    ev.Progress(10);
    if (!own.ApplicationData.empty())
        RemoveTree(own.ApplicationData, ev.Row);
    ev.Progress(11);
    if (!own.Documents.empty())   // only when empty by now
        LogDeletion(own.Documents, sys::RemoveDirectoryNoFollow(own.Documents));
    ev.Progress(12);

    if (!folders.CommonDesktop.empty()) {
        const std::string link = folders.CommonDesktop + kDesktopLink;
        LogDeletion(link, sys::DeleteFileNoFollow(link));
    }
    if (!folders.CommonPrograms.empty()) {
        const std::string group = folders.CommonPrograms + kProgramGroup;
        for (const char* link : kGroupLinks)
            LogDeletion(group + link, sys::DeleteFileNoFollow(group + link));
        LogDeletion(group, sys::RemoveDirectoryNoFollow(group));
    }
    return r;
}

} // namespace uninstall
