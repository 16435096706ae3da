// Where an archive entry goes: decided from its kind and the run's mode
// alone, before anything is written (the copy step then carries the plan
// out). The destination is the kind's folder followed by the installed name
// (the stored name without its four-character prefix).
//
//   kind  fresh install                               update
//   1     AppDir                                      same
//   2     AppDir + "Data\"                            not installed (deleted)
//   3     AppDataDir                                  not installed
//   4     AppDir (exactly like kind 1)                same
//   5     DocsDir                                     not installed
//   6     ProjectsDir + "demo1\" and a copy in        same
//         ProjectsDir + "demo2\"
//   7     LibraryDir                                  same
//   8     presets zip: unpacked whole into            same
//         AppDir + "presets", then deleted
//   9     ProjectsDir + "demo5\"                      same
//   other not installed                               not installed
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "install/DirectoryTree.h"
#include "install/Locations.h"

namespace install {

enum class Action {
    Move,            // copy over Target, then delete the staged file
    MoveAndCopy,     // the same into Target and SecondTarget
    ExtractPresets,  // unpack the zip into the folder Target, then delete it
    Discard,         // not installed: delete the staged file
};
const char* ActionName(Action a);

struct TKindRule {
    uint32_t kind;
    Action action;
    product::Root root;
    const char* folder;         // below root, with its final backslash (or empty)
    const char* secondFolder;   // MoveAndCopy only
    bool inUpdate;              // installed in an update too
};
constexpr size_t kKindRuleCount = 9;
extern const TKindRule kKindRules[kKindRuleCount];

struct TPlacement {
    Action action = Action::Discard;
    std::string target;         // a file, or the presets folder
    std::string secondTarget;   // MoveAndCopy only
};

TPlacement PlanPlacement(uint32_t kind, bool update, const TInstallDirs& dirs,
                         const std::string& targetName);

} // namespace install
