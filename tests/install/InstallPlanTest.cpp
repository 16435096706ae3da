// The install job's decisions, without a disk: the roots, the folder tree
// with its codes, where each kind goes in a fresh install and in an update,
// and the uninstall entry's values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/DirectoryTree.h"
#include "install/Locations.h"
#include "install/Placement.h"
#include "install/UninstallEntry.h"

using namespace install;

namespace {

// The roots most tests here use, passed in the order program files, common documents, common app
// data; the test with an empty second root shows that the second one is the documents root.
TInstallDirs Dirs() {
    return ComputeInstallDirs({"C:\\Program Files", "C:\\Users\\Public\\Documents", "C:\\ProgramData"});
}

// A root ends in exactly one backslash even though the special folders are given without one, and
// ShownPath drops that final separator for display. Projects and Library are built below DocsDir.
TEST(Locations, RootsEndWithOneBackslashAndHangBelowTheirSpecialFolders) {
    TInstallDirs d = Dirs();
    EXPECT_EQ(d.AppDir, "C:\\Program Files\\Corvana II\\");
    EXPECT_EQ(d.DocsDir, "C:\\Users\\Public\\Documents\\Norvex2\\");
    EXPECT_EQ(d.AppDataDir, "C:\\ProgramData\\Norvex2\\");
    EXPECT_EQ(d.ProjectsDir, "C:\\Users\\Public\\Documents\\Norvex2\\Projects\\");
    EXPECT_EQ(d.LibraryDir, "C:\\Users\\Public\\Documents\\Norvex2\\Library\\");
    EXPECT_EQ(ShownPath(d.AppDir), "C:\\Program Files\\Corvana II");
}

// An empty documents root is not refused: the relative part is still appended, so the path starts
// with a backslash. The second call checks that the result depends only on the roots passed in.
TEST(Locations, OtherProgramFilesAndUnresolvedDocuments) {
    TInstallDirs d = ComputeInstallDirs({"D:\\Apps", "", "C:\\ProgramData"});
    EXPECT_EQ(ShownPath(d.AppDir), "D:\\Apps\\Corvana II");
    EXPECT_EQ(d.AppDir, "D:\\Apps\\Corvana II\\");
    EXPECT_EQ(ShownPath(d.DocsDir), "\\Norvex2");
    EXPECT_EQ(d.ProjectsDir, "\\Norvex2\\Projects\\");
    // twice gives the same
    TInstallDirs again = ComputeInstallDirs({"D:\\Apps", "", "C:\\ProgramData"});
    EXPECT_EQ(again.AppDir, d.AppDir);
    EXPECT_EQ(again.LibraryDir, d.LibraryDir);
}

// The plan lists parents before their children, each with a numeric code. The first three rows are
// the roots with their trailing backslash, and the subfolders have none. Two folders share one
// code. Rows are compared by position, so a reordering fails with its 1-based row number.
TEST(DirectoryTree, SixteenFoldersInOrderWithTheirCodes) {
    const std::string app = "C:\\Program Files\\Corvana II\\", docs = "C:\\Users\\Public\\Documents\\Norvex2\\";
    const std::vector<std::pair<std::string, int>> expected = {
        {app, 16},
        {docs, 17},
        {"C:\\ProgramData\\Norvex2\\", 18},
        {app + "Data", 19},
        {app + "presets", 52},
        {docs + "cache", 20},
        {docs + "cache\\A", 21},
        {docs + "cache\\E", 22},
        {docs + "cache\\P", 23},
        {docs + "cache\\V", 24},
        {docs + "Library", 25},
        {docs + "Projects", 26},
        {docs + "temp", 50},
        {docs + "Projects\\demo1", 48},
        {docs + "Projects\\demo2", 49},
        {docs + "Projects\\demo5", 49},
    };
    std::vector<TTreeStep> plan = DirectoryTreePlan(Dirs());
    // ASSERT rather than EXPECT, so the indexed loop never reads past the end of either vector.
    ASSERT_EQ(plan.size(), expected.size());
    for (size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(plan[i].path, expected[i].first) << "row " << i + 1;
        EXPECT_EQ(int(plan[i].code), expected[i].second) << "row " << i + 1;
    }
}

struct KindCase {
    const char* name;
    uint32_t kind;
    bool update;
    Action action;
    const char* target;         // below C:\ ; empty: none
    const char* secondTarget;
};


// Relative forms of the AppDir and DocsDir that Dirs() gives, so that APP "x.dat" joins into one
// literal at compile time.
#define APP "Program Files\\Corvana II\\"
#define DOCS "Users\\Public\\Documents\\Norvex2\\"
// one test over the whole table: a pure function needs no process per case
TEST(KindPlan, DestinationOfEveryKindInAFreshInstallAndAnUpdate) {
    // In an update, kinds 2, 3 and 5 are discarded, while kinds 1, 4, 6, 7, 8 and 9 land where a
    // fresh install puts them. Kinds 0 and 10 in a fresh install, and the largest 32-bit kind in
    // an update, are discarded. Kind 6 is moved into demo1 and copied into demo2. Kind 8 targets
    // the presets folder itself, not a file.
    const KindCase cases[] = {
        KindCase{"Kind0Fresh", 0, false, Action::Discard, "", ""},
        KindCase{"Kind1Fresh", 1, false, Action::Move, APP "x.dat", ""},
        KindCase{"Kind1Update", 1, true, Action::Move, APP "x.dat", ""},
        KindCase{"Kind2Fresh", 2, false, Action::Move, APP "Data\\x.dat", ""},
        KindCase{"Kind2Update", 2, true, Action::Discard, "", ""},
        KindCase{"Kind3Fresh", 3, false, Action::Move, "ProgramData\\Norvex2\\x.dat", ""},
        KindCase{"Kind3Update", 3, true, Action::Discard, "", ""},
        KindCase{"Kind4Fresh", 4, false, Action::Move, APP "x.dat", ""},
        KindCase{"Kind4Update", 4, true, Action::Move, APP "x.dat", ""},
        KindCase{"Kind5Fresh", 5, false, Action::Move, DOCS "x.dat", ""},
        KindCase{"Kind5Update", 5, true, Action::Discard, "", ""},
        KindCase{"Kind6Fresh", 6, false, Action::MoveAndCopy, DOCS "Projects\\demo1\\x.dat",
                 DOCS "Projects\\demo2\\x.dat"},
        KindCase{"Kind6Update", 6, true, Action::MoveAndCopy, DOCS "Projects\\demo1\\x.dat",
                 DOCS "Projects\\demo2\\x.dat"},
        KindCase{"Kind7Fresh", 7, false, Action::Move, DOCS "Library\\x.dat", ""},
        KindCase{"Kind7Update", 7, true, Action::Move, DOCS "Library\\x.dat", ""},
        KindCase{"Kind8Fresh", 8, false, Action::ExtractPresets, APP "presets", ""},
        KindCase{"Kind8Update", 8, true, Action::ExtractPresets, APP "presets", ""},
        KindCase{"Kind9Fresh", 9, false, Action::Move, DOCS "Projects\\demo5\\x.dat", ""},
        KindCase{"Kind9Update", 9, true, Action::Move, DOCS "Projects\\demo5\\x.dat", ""},
        KindCase{"Kind10Fresh", 10, false, Action::Discard, "", ""},
        KindCase{"KindMaxUpdate", 0xFFFFFFFFu, true, Action::Discard, "", ""}};
    for (const KindCase& c : cases) {
        // Labels any failure in this pass with the row's name, since all rows share one test.
        SCOPED_TRACE(c.name);
        TPlacement p = PlanPlacement(c.kind, c.update, Dirs(), "x.dat");
        // The actions are compared through ActionName, so a mismatch prints the two names.
        EXPECT_STREQ(ActionName(p.action), ActionName(c.action));
        EXPECT_EQ(p.target, *c.target ? std::string("C:\\") + c.target : std::string());
        EXPECT_EQ(p.secondTarget, *c.secondTarget ? std::string("C:\\") + c.secondTarget : std::string());
    }
}

// UninstallValues must give exactly kUninstallValueCount values in a fixed order. The three URL
// values all repeat the url input. InstallLocation keeps appDir's trailing backslash, while
// DisplayIcon and UninstallString append file names to it.
TEST(UninstallEntry, TwelveValuesInOrderWithTheirTypes) {
    TEntryInputs in;
    in.appDir = "C:\\Program Files\\Corvana II\\";
    in.version = "2.10.15";
    in.url = "http://maker.example/";
    // The expected InstallDate text is built from these three fields alone.
    in.today.wYear = 2027, in.today.wMonth = 1, in.today.wDay = 5;
    std::vector<TEntryValue> v = UninstallValues(in);
    struct Want {
        const char* name;
        DWORD type;
        const char* text;
        DWORD number;
    };
    const Want want[] = {
        {"InstallLocation", REG_SZ, "C:\\Program Files\\Corvana II\\", 0},
        {"DisplayName", REG_SZ, "Corvana II", 0},
        {"DisplayIcon", REG_SZ, "C:\\Program Files\\Corvana II\\Norvex2.exe", 0},
        {"UninstallString", REG_SZ, "C:\\Program Files\\Corvana II\\setup.exe /u", 0},
        {"DisplayVersion", REG_SZ, "2.10.15", 0},
        {"Publisher", REG_SZ, "Dravik", 0},
        {"URLInfoAbout", REG_SZ, "http://maker.example/", 0},
        {"HelpLink", REG_SZ, "http://maker.example/", 0},
        {"URLUpdateInfo", REG_SZ, "http://maker.example/", 0},
        {"NoModify", REG_DWORD, "", 1},
        {"NoRepair", REG_DWORD, "", 1},
        {"InstallDate", REG_SZ, "20270105", 0},
    };
    // Checking against both the library's count and the table catches a changed constant and a
    // changed table before any indexing.
    ASSERT_EQ(v.size(), kUninstallValueCount);
    ASSERT_EQ(v.size(), sizeof want / sizeof want[0]);
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_STREQ(v[i].name, want[i].name) << i;
        EXPECT_EQ(v[i].type, want[i].type) << want[i].name;
        // REG_SZ rows compare only text and REG_DWORD rows compare only number; the other field
        // goes unchecked.
        if (want[i].type == REG_SZ)
            EXPECT_EQ(v[i].text, want[i].text) << want[i].name;
        else
            EXPECT_EQ(v[i].number, want[i].number) << want[i].name;
    }
}

struct DateCase {
    const char* name;
    WORD y, m, d;
    const char* text;
};
// InstallDateText pads the year to four digits and the month and day to two each, so one-digit
// months and days and a three-digit year still give eight characters.
TEST(InstallDate, AlwaysEightDigits) {
    const DateCase cases[] = {{"FifthOfJanuary", 2027, 1, 5, "20270105"},
                              {"LastOfDecember", 2026, 12, 31, "20261231"},
                              {"EarlyYear", 999, 10, 9, "09991009"}};
    for (const DateCase& c : cases) {
        SYSTEMTIME t{};
        t.wYear = c.y, t.wMonth = c.m, t.wDay = c.d;
        EXPECT_EQ(InstallDateText(t), c.text) << c.name;
    }
}

} // namespace
