// What an installation leaves on the machine, each name defined once: the
// install writes from these tables, the uninstall removes from the same
// tables, and the inspection reads the same key. The setup's own files are
// in product/SetupFiles.h. Plain C++.
#pragma once
#include <array>
#include <cstddef>

#include "product/SetupFiles.h"
#include "product/StopCodes.h"

namespace product {

// ---------------------------------------------------------------- folders
// the folders below the shell's special folders
inline constexpr char kAppFolderName[] = "Corvana II";  // below program files
inline constexpr char kDataFolderName[] = "Norvex2";    // below shared documents and application data
// below the documents folder
inline constexpr char kProjectsFolder[] = "Projects";
inline constexpr char kLibraryFolder[] = "Library";

// The install locations a folder or file hangs below.
enum class Root { AppDir, DocsDir, AppDataDir, ProjectsDir, LibraryDir };

// The folder tree of an installation, in creation order, each row with the
// stop code that names it when it is missing afterwards. Relative names
// follow the root's text directly; an empty one is the root itself.
struct TTreeFolder {
    Root root;
    const char* relative;
    Code code;
};
inline constexpr std::array<TTreeFolder, 16> kDirectoryTree{{
    {Root::AppDir, "", Code::TreeAppDir},
    {Root::DocsDir, "", Code::TreeDocsDir},
    {Root::AppDataDir, "", Code::TreeAppDataDir},
    {Root::AppDir, "Data", Code::TreeData},
    {Root::AppDir, "presets", Code::TreePresets},
    {Root::DocsDir, "cache", Code::TreeCache},
    {Root::DocsDir, "cache\\A", Code::TreeCacheA},
    {Root::DocsDir, "cache\\E", Code::TreeCacheE},
    {Root::DocsDir, "cache\\P", Code::TreeCacheP},
    {Root::DocsDir, "cache\\V", Code::TreeCacheV},
    {Root::DocsDir, kLibraryFolder, Code::TreeLibrary},
    {Root::DocsDir, kProjectsFolder, Code::TreeProjects},
    {Root::DocsDir, "temp", Code::TreeTemp},
    {Root::ProjectsDir, "demo1", Code::TreeDemo1},
    {Root::ProjectsDir, "demo2", Code::TreeDemo2},
    {Root::ProjectsDir, "demo5", Code::TreeDemo2},
}};

// ------------------------------------------------------ the uninstall entry
// HKEY_LOCAL_MACHINE\kUninstallKey: the record of an installation in the
// system's list of programs (a 32-bit program on 64-bit Windows reaches the
// 32-bit view, where that list looks for 32-bit programs).
inline constexpr char kUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvana II";
// its twelve values, in writing order
inline constexpr char kValueInstallLocation[] = "InstallLocation";
inline constexpr char kValueDisplayName[] = "DisplayName";
inline constexpr char kValueDisplayIcon[] = "DisplayIcon";
inline constexpr char kValueUninstallString[] = "UninstallString";
inline constexpr char kValueDisplayVersion[] = "DisplayVersion";
inline constexpr char kValuePublisher[] = "Publisher";
inline constexpr char kValueURLInfoAbout[] = "URLInfoAbout";
inline constexpr char kValueHelpLink[] = "HelpLink";
inline constexpr char kValueURLUpdateInfo[] = "URLUpdateInfo";
inline constexpr char kValueNoModify[] = "NoModify";
inline constexpr char kValueNoRepair[] = "NoRepair";
inline constexpr char kValueInstallDate[] = "InstallDate";
inline constexpr std::array<const char*, 12> kUninstallValues{{
    kValueInstallLocation, kValueDisplayName, kValueDisplayIcon, kValueUninstallString,
    kValueDisplayVersion, kValuePublisher, kValueURLInfoAbout, kValueHelpLink,
    kValueURLUpdateInfo, kValueNoModify, kValueNoRepair, kValueInstallDate,
}};
// what some of them hold
inline constexpr char kDisplayName[] = "Corvana II";
inline constexpr char kPublisher[] = "Dravik";
inline constexpr char kMainProgram[] = "Norvex2.exe";   // in the application folder
inline constexpr char kUninstallSwitch[] = "/u";        // setup.exe's uninstall mode

// ------------------------------------------------------ the configuration file
// AppDataDir + kConfigFileName, an INI text the archive places.
inline constexpr char kConfigFileName[] = "Norvex2.cfg";
inline constexpr char kLocationsSection[] = "Locations";
inline constexpr char kFavoritesSection[] = "Favorites";
inline constexpr char kOptionsSection[] = "Options";
// the keys of section "Locations": four folders and three files
inline constexpr char kCacheKey[] = "cache";
inline constexpr char kTempKey[] = "temp";
inline constexpr char kProjectsKey[] = "prj";
inline constexpr char kLibraryKey[] = "lib";
inline constexpr char kObjectsKey[] = "bbo";
inline constexpr char kTemplatesKey[] = "lrl";
inline constexpr char kFontCacheKey[] = "sfc";

// What a configuration value is built on.
enum class ConfigBase { DocsDir, AppDataDir, None };
struct TConfigKey {
    const char* Section;
    const char* Key;
    ConfigBase Base;
    const char* Tail;   // appended to the base
};
// The ten values the install writes, in this order.
inline constexpr std::array<TConfigKey, 10> kConfigKeys{{
    {kLocationsSection, kCacheKey, ConfigBase::DocsDir, "cache\\"},
    {kLocationsSection, kTempKey, ConfigBase::DocsDir, "temp\\"},
    {kLocationsSection, kProjectsKey, ConfigBase::DocsDir, "Projects\\"},
    {kLocationsSection, kLibraryKey, ConfigBase::DocsDir, "Library\\"},
    {kLocationsSection, kObjectsKey, ConfigBase::AppDataDir, "bbobjects.bblib"},
    {kLocationsSection, kTemplatesKey, ConfigBase::AppDataDir, "lrtemplates.lrtlib"},
    {kLocationsSection, kFontCacheKey, ConfigBase::AppDataDir, "fontcache.sfif"},
    {kFavoritesSection, "Dir1", ConfigBase::DocsDir, ""},
    {kFavoritesSection, "Dir2", ConfigBase::DocsDir, "Library"},
    {kOptionsSection, "RunOnce", ConfigBase::None, "1"},
}};

// ------------------------------------------------------------ the shortcuts
// "Corvana.lnk" on the shared desktop and the program group in the shared
// Start-menu programs folder with its four links, in creation (and
// removal) order. Each link's target is a file of the application folder.
inline constexpr char kProgramGroupName[] = "Corvana II";
inline constexpr char kLinkExtension[] = ".lnk";
enum class LinkFolder { Desktop, Group };
struct TShortcut {
    LinkFolder folder;
    const char* linkName;    // without ".lnk"
    const char* target;      // file name in AppDir
    const char* arguments;
};
inline constexpr std::array<TShortcut, 5> kShortcuts{{
    {LinkFolder::Desktop, "Corvana", kMainProgram, ""},
    {LinkFolder::Group, "Corvana 2", kMainProgram, ""},
    {LinkFolder::Group, "Help", "norvex2.chm", ""},
    {LinkFolder::Group, "ReadMe", "readme.txt", ""},
    {LinkFolder::Group, "Uninstall", kSetupFile, kUninstallSwitch},
}};

// ------------------------------------------------------------ the components
// The application's self-registering components. Every caller walks the
// list in its order, naming each file as the application folder + File. The
// two Norvex plugins share label and code: only their position tells them
// apart.
struct TComponent {
    const char* File;           // file name in the application folder
    const char* RepairLabel;    // the repair list's row text
    Code InstallErrorCode;      // the stop when a fresh install cannot register it
};
inline constexpr std::array<TComponent, 6> kComponents{{
    {"lame.ax", "Register audio encoder", Code::ComponentEncoder},
    {"wavdest.ax", "Register audio type converter", Code::ComponentConverter},
    {"norvex2.dll", "Register Norvex plugin", Code::ComponentPlugin},
    {"qpt2aud.dll", "Register Norvex plugin", Code::ComponentPlugin},
    {"l3codecx.ax", "Register L3codec", Code::ComponentL3Codec},
    {"qpt2shlext.dll", "Register QPT2ShellExtension", Code::ComponentShellExtension},
}};

} // namespace product
