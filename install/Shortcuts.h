// The shortcuts of a fresh install, from product::kShortcuts: "Corvana.lnk"
// on the shared desktop and the program group "Corvana II" in the shared
// Start-menu programs folder. Each link's description is its name, its
// working folder the target's folder (with its final backslash) and its icon
// the target's first icon.
#pragma once
#include <string>

namespace install {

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
