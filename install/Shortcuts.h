// The shortcuts of a fresh install: "Corvana.lnk" on the shared desktop and
// the program group "Corvana II" in the shared Start-menu programs folder.
// Each link's description is its name, its working folder the target's
// folder (with its final backslash) and its icon the target's first icon.
//
//   #   folder    link file          target (in AppDir)   arguments
//   1   desktop   Corvana.lnk        Norvex2.exe          -
//   2   group     Corvana 2.lnk      Norvex2.exe          -
//   3   group     Help.lnk           norvex2.chm          -
//   4   group     ReadMe.lnk         readme.txt           -
//   5   group     Uninstall.lnk      setup.exe            /u
#pragma once
#include <cstddef>
#include <string>

namespace install {

extern const char* const kProgramGroupName;   // "Corvana II"

enum class LinkFolder { Desktop, Group };

struct TShortcut {
    LinkFolder folder;
    const char* linkName;    // without ".lnk"
    const char* target;      // file name in AppDir
    const char* arguments;
};
constexpr size_t kShortcutCount = 5;
extern const TShortcut kShortcuts[kShortcutCount];

enum class LinkResult {
    Created,
    TargetMissing,   // no file at the target: no link (an older one is gone)
    NoShellLink,     // the shell link object cannot be created
    SaveFailed,
};

// Writes Folder + "\" + LinkName + ".lnk" after deleting an existing link of
// that name. COM must be initialised on the calling thread.
LinkResult CreateShortcut(const std::string& folder, const std::string& target,
                          const std::string& linkName, const std::string& arguments);

// What a link file holds, read back through the shell link object.
struct TLinkFields {
    std::string target, arguments, workingFolder, description, iconPath;
    int iconIndex = -1;
};
bool ReadShortcut(const std::string& linkPath, TLinkFields& fields);

} // namespace install
