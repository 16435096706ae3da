// The repair run (plain C++): grants the access rights on the two shared
// data folders again and registers the components again, reporting each
// step as a row of the repair list.
//
// Rows, in order ("event" text, then "OK" or "FAIL"):
//   "Check filesystem type - ntfs ?"            the application-data folder
//   "set access rights for " + that folder      only when the row above is OK
//   "Check filesystem type - ntfs ?"            the documents folder
//   "set access rights for " + that folder      only when the row above is OK
//   one row per component, with its label       always
// So a run gives 8, 9 or 10 rows; no step stops it.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace uninstall {

inline constexpr char kRepairCheckNtfs[] = "Check filesystem type - ntfs ?";
inline constexpr char kRepairSetRights[] = "set access rights for ";

struct RepairComponent {
    std::string Label;   // the row text
    std::string Path;    // application folder + file name
};

struct RepairSteps {
    std::function<bool(const std::string& dir)> IsNtfs;
    std::function<bool(const std::string& dir)> SetAccessRights;
    std::function<bool(const std::string& path)> Register;
    // adds one row and answers ok unchanged
    std::function<bool(const std::string& event, bool ok)> AddRow;
};

// appDataDir and docsDir end with a backslash.
void RunRepair(const std::string& appDataDir, const std::string& docsDir,
               const std::vector<RepairComponent>& components, const RepairSteps& steps);

} // namespace uninstall
