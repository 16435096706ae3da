// The pieces of the install job that touch the machine besides the files:
// the folder tree with a file standing in the way, the uninstall entry as
// the registry holds it, and the links read back through the shell.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <string>

#include "../archive/ArchiveTestUtil.h"
#include "InstallTestSupport.h"
#include "install/DirectoryTree.h"
#include "install/Shortcuts.h"
#include "install/UninstallEntry.h"
#include "system/Files.h"
#include "system/SpecialFolders.h"
#include "system/UniqueHandle.h"

using namespace insttest;
using product::Code;

namespace {

// a folder text without its final backslash, as the link folder is given
std::string ShownTrim(const std::string& d) { return d.substr(0, d.size() - 1); }

// CreateDirectoryTree must make every row of DirectoryTreePlan; deleting the leaf cache\P before
// the second run shows that a rerun recreates what is missing, since the listing must then match
// the first run's exactly.
TEST(DirectoryTreeOnDisk, CreatesAllThenChangesNothingOnASecondRun) {
    testutil::TempDir base;
    install::TInstallDirs dirs = DirsBelow(base.path());
    ASSERT_TRUE(install::CreateDirectoryTree(dirs).Ok());
    for (const install::TTreeStep& s : install::DirectoryTreePlan(dirs))
        EXPECT_TRUE(sys::IsDirectory(s.path)) << s.path;
    std::set<std::string> before = ListTree(base.path());
    EXPECT_EQ(before.size(), 19u);   // 16 folders and the three special folders
    RemoveDirectoryA((dirs.DocsDir + "cache\\P").c_str());
    ASSERT_TRUE(install::CreateDirectoryTree(dirs).Ok());
    EXPECT_EQ(ListTree(base.path()), before);
}

// One blocked case: a plain file is written at `file` below the chosen root, where the plan
// expects a folder, and the tree must fail with `code`.
struct InTheWay {
    const char* name;
    const char* file;      // below the documents or application folder
    bool inAppDir;
    Code code;
    size_t rowsDone;       // rows that exist afterwards
};
// parameterised tests list the case by its name
void PrintTo(const InTheWay& c, std::ostream* os) { *os << c.name; }
class TreeBlocked : public ::testing::TestWithParam<InTheWay> {};

// The status must carry the blocker's path, and only the plan rows before index rowsDone may be
// folders afterwards, so the tree stops at the failing row rather than going on past it.
TEST_P(TreeBlocked, FileStandingInTheWayStopsWithTheRowsCode) {
    const InTheWay& c = GetParam();
    testutil::TempDir base;
    install::TInstallDirs dirs = DirsBelow(base.path());
    // The root and the blocker's parent are made first so WriteFile can put the file in place; for
    // Projects\demo5 the parent is the Projects folder.
    ASSERT_TRUE(sys::CreateFolderWithParents(c.inAppDir ? dirs.AppDir : dirs.DocsDir));
    std::string blocker = (c.inAppDir ? dirs.AppDir : dirs.DocsDir) + c.file;
    ASSERT_TRUE(sys::CreateFolderWithParents(sys::FolderOf(blocker)));
    testutil::WriteFile(blocker, "in the way");
    product::TStatus st = install::CreateDirectoryTree(dirs);
    EXPECT_EQ(st.code, c.code);
    EXPECT_EQ(st.path, blocker);
    std::vector<install::TTreeStep> plan = install::DirectoryTreePlan(dirs);
    for (size_t i = 0; i < plan.size(); ++i)
        if (plan[i].path != blocker) {
            EXPECT_EQ(sys::IsDirectory(plan[i].path), i < c.rowsDone) << plan[i].path;
        }
}
// The lambda names each instantiation after c.name, so a failure reads as, for example,
// Rows/TreeBlocked.Temp.
INSTANTIATE_TEST_SUITE_P(
    Rows, TreeBlocked,
    ::testing::Values(InTheWay{"PresetsAfterFourRows", "presets", true, Code::TreePresets, 4},
                      InTheWay{"Temp", "temp", false, Code::TreeTemp, 12},
                      InTheWay{"Demo5SharesItsCodeWithDemo2", "Projects\\demo5", false,
                               Code::TreeDemo2, 15}),
    [](const ::testing::TestParamInfo<InTheWay>& i) { return std::string(i.param.name); });

// Returns "<missing>" whenever RegQueryValueExA fails, including for a value longer than the
// 512-byte buffer. A DWORD comes back as decimal text, and anything else as the buffer up to its
// first NUL. type is reset to 0 so that a missing value leaves it at 0.
std::string ReadText(HKEY key, const char* name, DWORD& type) {
    char buf[512] = {};
    DWORD size = sizeof buf;
    type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) !=
        ERROR_SUCCESS)
        return "<missing>";
    if (type == REG_DWORD) return std::to_string(*reinterpret_cast<DWORD*>(buf));
    return buf;
}

// The key is seeded with an unrelated value and an older DisplayVersion. The write must overwrite
// DisplayVersion, give every listed value its own type, and leave Other in place.
TEST(UninstallEntryInRegistry, WritesTheTwelveValuesWithTheirTypesAndKeepsOthers) {
    sys::TRegHandle key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, product::kUninstallKey, 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    // The sizes count the terminating NUL: "kept" takes 4+1 bytes and "1.0.0" takes 5+1.
    RegSetValueExA(key.get(), "Other", 0, REG_SZ, reinterpret_cast<const BYTE*>("kept"), 5);
    RegSetValueExA(key.get(), "DisplayVersion", 0, REG_SZ, reinterpret_cast<const BYTE*>("1.0.0"), 6);
    key.reset();

    install::TEntryInputs in;
    in.appDir = "C:\\Apps\\Corvana II\\";
    in.version = "2.1.4";
    in.url = "http://maker.example/";
    in.today.wYear = 2026, in.today.wMonth = 3, in.today.wDay = 7;
    ASSERT_TRUE(install::WriteUninstallEntry(install::UninstallValues(in)).Ok());

    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, product::kUninstallKey, 0, KEY_READ, key.put()),
              ERROR_SUCCESS);
    DWORD type = 0;
    // UninstallValues is called again to supply the expected list. DWORD values are compared as
    // decimal text because ReadText renders them that way.
    for (const install::TEntryValue& v : install::UninstallValues(in)) {
        std::string got = ReadText(key.get(), v.name, type);
        EXPECT_EQ(type, v.type) << v.name;
        EXPECT_EQ(got, v.type == REG_DWORD ? std::to_string(v.number) : v.text) << v.name;
    }
    EXPECT_EQ(ReadText(key.get(), "DisplayVersion", type), "2.1.4");
    EXPECT_EQ(ReadText(key.get(), "InstallDate", type), "20260307");
    EXPECT_EQ(ReadText(key.get(), "NoRepair", type), "1");
    // type is checked here because each ReadText call overwrites it, so it still holds NoRepair's
    // type.
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(ReadText(key.get(), "Other", type), "kept");
}

// Each test runs with an apartment-threaded COM initialisation, balanced in TearDown, so the
// shortcut calls have COM on this thread.
class Links : public ::testing::Test {
protected:
    void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override { CoUninitialize(); }
    testutil::TempDir dir;
};

// The link folder is passed without its final backslash, yet the link is read from
// dir.path()+"Uninstall.lnk", so CreateShortcut adds the separator itself. The target file is
// written first, because a missing target yields TargetMissing.
TEST_F(Links, EveryFieldReadsBack) {
    std::string app = dir.path() + "App\\";
    CreateDirectoryA(app.c_str(), nullptr);
    testutil::WriteFile(app + "setup.exe", "MZ");
    ASSERT_EQ(install::CreateShortcut(ShownTrim(dir.path()), app + "setup.exe", "Uninstall", "/u"),
              install::LinkResult::Created);
    install::TLinkFields f;
    ASSERT_TRUE(install::ReadShortcut(dir.path() + "Uninstall.lnk", f));
    EXPECT_EQ(f.target, app + "setup.exe");
    EXPECT_EQ(f.arguments, "/u");
    EXPECT_EQ(f.workingFolder, app);
    EXPECT_EQ(f.description, "Uninstall");
    EXPECT_EQ(f.iconPath, app + "setup.exe");
    EXPECT_EQ(f.iconIndex, 0);
}

// An existing file at the link's path is deleted even though no new link is made, because
// readme.txt does not exist.
TEST_F(Links, MissingTargetRemovesAnOlderLinkAndMakesNone) {
    testutil::WriteFile(dir.path() + "ReadMe.lnk", "old link");
    EXPECT_EQ(install::CreateShortcut(ShownTrim(dir.path()), dir.path() + "readme.txt", "ReadMe", ""),
              install::LinkResult::TargetMissing);
    EXPECT_FALSE(testutil::Exists(dir.path() + "ReadMe.lnk"));
}

} // namespace
