/*
 * Runs the repair steps in row order; a failed step is only reported and never stops the run.
 */
#include "uninstall/Repair.h"

namespace uninstall {

void RunRepair(const std::string& appDataDir, const std::string& docsDir,
               const std::vector<RepairComponent>& components, const RepairSteps& steps) {
    // AddRow passes ok through, so the access rights are set only after a successful NTFS check.
    for (const std::string* dir : {&appDataDir, &docsDir})
        if (steps.AddRow(kRepairCheckNtfs, steps.IsNtfs(*dir)))
            steps.AddRow(kRepairSetRights + *dir, steps.SetAccessRights(*dir));
    for (const RepairComponent& c : components)
        steps.AddRow(c.Label, steps.Register(c.Path));
}

} // namespace uninstall
