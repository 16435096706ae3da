// The repair rows: which rows a run adds for each outcome of its steps, and
// the row text of the repair list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uninstall/Repair.h"
#include "wizard/Seams.h"
#include "wizard/TM.h"

namespace {

// One table entry gives the NTFS answers for the two folders, whether granting rights succeeds,
// each component's Register result in call order, and the rows expected as "event|OK" or
// "event|FAIL".
struct RepairCase {
    const char* name;
    bool appDataNtfs, docsNtfs, rightsOk;
    std::vector<bool> registered;   // per component
    std::vector<std::string> rows;
};

// IsNtfs tells A and D apart by exact string match, so any folder that is not exactly A gets the
// documents answer.
const std::string A = "C:\\ProgramData\\Norvex2\\", D = "C:\\users\\Public\\Documents\\Norvex2\\";

// Six components; two share the event text "Register Norvex plugin", so their rows differ only by
// position.
std::vector<uninstall::RepairComponent> Components() {
    return {{"Register audio encoder", "C:\\app\\lame.ax"},
            {"Register audio type converter", "C:\\app\\wavdest.ax"},
            {"Register Norvex plugin", "C:\\app\\norvex2.dll"},
            {"Register Norvex plugin", "C:\\app\\qpt2aud.dll"},
            {"Register L3codec", "C:\\app\\l3codecx.ax"},
            {"Register QPT2ShellExtension", "C:\\app\\qpt2shlext.dll"}};
}

// Each fake records its call and answers from the case. AddRow formats the row as the repair list
// does and returns its ok flag unchanged.
void CheckRows(const RepairCase& c) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> rows, registered, granted;
    uninstall::RepairSteps s;
    s.IsNtfs = [&](const std::string& dir) { return dir == A ? c.appDataNtfs : c.docsNtfs; };
    s.SetAccessRights = [&](const std::string& dir) {
        granted.push_back(dir);
        return c.rightsOk;
    };
    s.Register = [&](const std::string& path) {
        registered.push_back(path);
        // The nth Register call takes the nth entry of c.registered, since registered has just
        // grown to n.
        return bool(c.registered[registered.size() - 1]);
    };
    s.AddRow = [&](const std::string& event, bool ok) {
        rows.push_back(event + "|" + (ok ? "OK" : "FAIL"));
        return ok;
    };
    uninstall::RunRepair(A, D, Components(), s);
    EXPECT_EQ(rows, c.rows);
    // Register runs for all six components even after earlier failures. Rights are requested only
    // for folders reported as NTFS. In NineRowsAndFailures that is 1 + 0 = 1 grant.
    EXPECT_EQ(registered.size(), 6u);   // every component, whatever failed before
    EXPECT_EQ(registered.front(), "C:\\app\\lame.ax");
    EXPECT_EQ(granted.size(), size_t(c.appDataNtfs) + size_t(c.docsNtfs));
}

const std::vector<bool> kAllOk(6, true);

// Row counts traced: both folders NTFS give 2 checks + 2 rights + 6 registrations = 10. Neither
// gives 2 + 6 = 8, because no rights row follows a failed check. The mixed case gives 2 + 1 + 6 =
// 9, and its failed rights row does not stop the run.
const RepairCase kCases[] = {
    {"TenRows", true, true, true, kAllOk,
     {"Check filesystem type - ntfs ?|OK", "set access rights for " + A + "|OK",
      "Check filesystem type - ntfs ?|OK", "set access rights for " + D + "|OK",
      "Register audio encoder|OK", "Register audio type converter|OK",
      "Register Norvex plugin|OK", "Register Norvex plugin|OK", "Register L3codec|OK",
      "Register QPT2ShellExtension|OK"}},
    {"NoAccessListsEightRows", false, false, true, kAllOk,
     {"Check filesystem type - ntfs ?|FAIL", "Check filesystem type - ntfs ?|FAIL",
      "Register audio encoder|OK", "Register audio type converter|OK",
      "Register Norvex plugin|OK", "Register Norvex plugin|OK", "Register L3codec|OK",
      "Register QPT2ShellExtension|OK"}},
    {"NineRowsAndFailures", true, false, false, {true, false, true, false, true, false},
     {"Check filesystem type - ntfs ?|OK", "set access rights for " + A + "|FAIL",
      "Check filesystem type - ntfs ?|FAIL", "Register audio encoder|OK",
      "Register audio type converter|FAIL", "Register Norvex plugin|OK",
      "Register Norvex plugin|FAIL", "Register L3codec|OK", "Register QPT2ShellExtension|FAIL"}},
};

TEST(RepairRows, OneRowPerStepInOrder) {
    for (const RepairCase& c : kCases)
        CheckRows(c);
}

TEST(RepairList, AddRepairRowAppendsEventBarResult) {
    // An empty command line puts the form into repair mode at Step 30. AddRepairRow returns the ok
    // flag it was given.
    TM form("");   // repair mode
    ASSERT_EQ(form.Step, 30);
    EXPECT_TRUE(form.AddRepairRow("Register L3codec", true));
    EXPECT_FALSE(form.AddRepairRow("set access rights for C:\\x\\", false));
    ASSERT_EQ(form.RList->Count(), 2);
    EXPECT_EQ(form.RList->Row(0), "Register L3codec|OK");
    EXPECT_EQ(form.RList->Row(1), "set access rights for C:\\x\\|FAIL");
    // Cell splits a row at the bar: column 0 holds the event, column 1 the result.
    EXPECT_EQ(form.RList->Cell(1, 0), "set access rights for C:\\x\\");
    EXPECT_EQ(form.RList->Cell(1, 1), "FAIL");
    // Unlike the uninstall list, which selects its last row, nothing is selected here.
    EXPECT_EQ(form.RList->ItemIndex(), -1);   // the repair selects no row
}

} // namespace
