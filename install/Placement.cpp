/*
 * Maps an archive entry's kind to an action and destination. PlanPlacement finds the kind's rule
 * and builds the target paths from the install directories. A kind with no rule, or one skipped in
 * an update, comes back as Discard with empty targets.
 */
#include "install/Placement.h"

namespace install {

using product::Root;

const TKindRule kKindRules[kKindRuleCount] = {
    {1, Action::Move, Root::AppDir, "", nullptr, true},
    {2, Action::Move, Root::AppDir, "Data\\", nullptr, false},
    {3, Action::Move, Root::AppDataDir, "", nullptr, false},
    {4, Action::Move, Root::AppDir, "", nullptr, true},
    {5, Action::Move, Root::DocsDir, "", nullptr, false},
    {6, Action::MoveAndCopy, Root::ProjectsDir, "demo1\\", "demo2\\", true},
    {7, Action::Move, Root::LibraryDir, "", nullptr, true},
    {8, Action::ExtractPresets, Root::AppDir, "presets", nullptr, true},
    {9, Action::Move, Root::ProjectsDir, "demo5\\", nullptr, true},
};

const char* ActionName(Action a) {
    switch (a) {
    case Action::Move: return "move";
    case Action::MoveAndCopy: return "move and copy";
    case Action::ExtractPresets: return "extract presets";
    case Action::Discard: return "discard";
    }
    return "?";
}

TPlacement PlanPlacement(uint32_t kind, bool update, const TInstallDirs& dirs,
                         const std::string& targetName) {
    TPlacement p;
    // The first row whose kind field matches wins; the row order does not matter.
    for (const TKindRule& rule : kKindRules) {
        if (rule.kind != kind) continue;
        if (update && !rule.inUpdate) return p;
        const std::string& root = RootText(dirs, rule.root);
        p.action = rule.action;
        // The presets target is a folder, so no entry name is appended: AppDir plus "presets".
        if (rule.action == Action::ExtractPresets) {
            p.target = root + rule.folder;
        } else {
            // Kind 6 with name "a.wav" gives ProjectsDir + "demo1\a.wav" and ProjectsDir +
            // "demo2\a.wav".
            p.target = root + rule.folder + targetName;
            if (rule.secondFolder) p.secondTarget = root + rule.secondFolder + targetName;
        }
        return p;
    }
    return p;   // kind 0 and every value above 9
}

} // namespace install
