// Attacks on the shared application-data folder through the real setup.exe,
// each run by tests/e2e/with_data_links.sh: a unix symbolic link (what Wine
// shows as a folder link) takes the place of C:\ProgramData\Norvex2 and
// leads to C:\outside\appdata, a folder that is not setup's. Every case
// must stop or fail without writing, deleting or granting anything there;
// the script checks from Linux afterwards that the target kept its files,
// unix mode and stored attributes (Wine's access list).
//
//   LinkBeforeFreshInstall  the link is there before setup.exe starts: the
//                           tree stops with the folder's code 18
//   SwappedAfterTheTree     the folder is swapped for the link while the
//                           install pauses after the tree (the test seam
//                           CORVANA_TEST_AFTER_TREE): the copy or the
//                           configuration stops with 18
//   LinkBeforeRepair        the sample is installed, then the folder is
//                           swapped for the link: the repair's row for it
//                           reads FAIL, the documents folder's OK
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "InstallE2eSupport.h"
#include "SetupDriver.h"
#include "UninstallE2eSupport.h"

namespace e2e {
namespace {

const char kTarget[] = "C:\\outside\\appdata";
// the script swaps the folder once this file appears, then makes kSwapGo
const char kSwapMarker[] = "C:\\seam\\swap";
const char kSwapGo[] = "C:\\seam\\swap.go";

void Prepared() {
    ASSERT_EQ(Entries(kTarget), std::vector<std::string>{"keep.txt"})
        << "run this program through tests/e2e/with_data_links.sh";
}

// (asked without the final backslash: with it the link would be followed)
bool IsFolderLink(std::string path) {
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) &&
           (a & FILE_ATTRIBUTE_DIRECTORY);
}

void ExpectTargetUntouched() {
    EXPECT_EQ(Entries(kTarget), std::vector<std::string>{"keep.txt"});
    EXPECT_EQ(ReadText(std::string(kTarget) + "\\keep.txt"), "keep\n");
}

void ExpectRefusalLogged(const std::string& folder) {
    const std::string log = RunLogText();
    EXPECT_NE(log.find(folder), std::string::npos) << log;
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
}

TEST(DataFolderAttackE2E, LinkBeforeFreshInstall) {
    ASSERT_NO_FATAL_FAILURE(Prepared());
    inst::Roots r;
    ASSERT_TRUE(IsFolderLink(r.data)) << r.data;
    SetupRun run(inst::Dist() + "setup.exe", {inst::Dist() + "UnzDll.dll", inst::Dist() + "qptinst.ilb"});
    ASSERT_NO_FATAL_FAILURE(inst::WalkTo(run, "Install"));
    ASSERT_NO_FATAL_FAILURE(inst::InstallStopsWith(run, 18));
    ExpectRefusalLogged(r.data);
    ExpectTargetUntouched();
    // the tree stopped at the folder: nothing of the archive was placed
    EXPECT_FALSE(PathExists(r.app + "Norvex2.exe"));
}

TEST(DataFolderAttackE2E, SwappedAfterTheTree) {
    ASSERT_NO_FATAL_FAILURE(Prepared());
    inst::Roots r;
    ASSERT_FALSE(PathExists(r.data));
    SetupRun run(inst::Dist() + "setup.exe", {inst::Dist() + "UnzDll.dll", inst::Dist() + "qptinst.ilb"});
    ASSERT_NO_FATAL_FAILURE(inst::WalkTo(run, "Install"));
    ASSERT_NO_FATAL_FAILURE(inst::InstallStopsWith(run, 18));
    // the swap did happen, while the install waited after the tree
    EXPECT_TRUE(PathExists(kSwapGo));
    EXPECT_TRUE(IsFolderLink(r.data));
    ExpectRefusalLogged(r.data);
    ExpectTargetUntouched();
    EXPECT_FALSE(PathExists(std::string(kTarget) + "\\Norvex2.cfg"));
}

TEST(DataFolderAttackE2E, LinkBeforeRepair) {
    ASSERT_NO_FATAL_FAILURE(Prepared());
    inst::Roots r;
    ASSERT_NO_FATAL_FAILURE(uninst::InstallSample());
    // have the script put the link where the installed folder was
    ASSERT_TRUE(WriteText(kSwapMarker, ""));
    ASSERT_TRUE(WaitUntil([] { return PathExists(kSwapGo); }, 30000, 100)) << "no swap";
    ASSERT_TRUE(IsFolderLink(r.data));
    const std::vector<std::string> rows = uninst::RepairRows(1);
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0], "Check filesystem type - ntfs ?|OK");
    EXPECT_EQ(rows[1], "set access rights for " + r.data + "|FAIL");
    EXPECT_EQ(rows[2], "Check filesystem type - ntfs ?|OK");
    EXPECT_EQ(rows[3], "set access rights for " + r.docs + "|OK");
    ExpectRefusalLogged(r.data);
    ExpectTargetUntouched();
}

} // namespace
} // namespace e2e
