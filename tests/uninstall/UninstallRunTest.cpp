// RunUninstall of the wizard form over an installation laid out by the test
// in its own prefix: the uninstall entry, the three folders, the
// configuration file, the shortcuts. Message boxes and the process exit go
// through the seams.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlwapi.h>

#include <string>
#include <vector>

#include "TreeFixture.h"
#include "inspection/PreviousInstall.h"
#include "install/Configuration.h"
#include "install/DirectoryTree.h"
#include "install/Locations.h"
#include "install/Shortcuts.h"
#include "install/UninstallEntry.h"
#include "product/Names.h"
#include "system/RunLog.h"
#include "system/SpecialFolders.h"
#include "uninstall/Uninstall.h"
#include "wizard/Seams.h"
#include "wizard/TM.h"

namespace {

using fixture::Contains;
using fixture::Exists;

// The exit seam throws this, so a critical error unwinds out of RunUninstall instead of ending the
// test process. CheckCode catches it and reads the code.
struct ProcessExit {
    UINT code;
};

// One shown message box. SetUp's seam records each box before answering it.
struct Box {
    std::string text, caption;
    UINT flags;
};

// The special folders of the prefix.
struct Folders {
    // Each field is fetched once per fixture. SetUp asserts that the three folders the
    // installation is built in are non-empty.
    std::string windows = GetSpecialFolder(0x24), programs = GetSpecialFolder(0x17),
                programFiles = GetSpecialFolder(0x26), appData = GetSpecialFolder(0x23),
                documents = GetSpecialFolder(0x2E), desktop = GetSpecialFolder(0x19);
};

// The code is the number expected after "Critical Error :". entryLeft says whether the uninstall
// key must survive the run.
struct CodeCase {
    const char* name;
    const char* location;   // null: no value; "$W", "$P", "$F": the Windows,
                            // programs, program-files folder + the rest
    bool entry;             // the uninstall entry exists
    int code;
    bool entryLeft;
};

class Uninstall : public ::testing::Test {
protected:
    Folders f;
    std::string app, docs, data, group;
    std::vector<Box> boxes;
    // The answer to the projects question; tests set IDNO before the run to take the other branch.
    int answer = IDYES;

    // Every box is recorded. Boxes whose text starts with "Critical Error :" get IDOK, and any
    // other gets answer.
    void SetUp() override {
        MessageBoxSeam = [this](HWND, const std::string& text, const std::string& caption,
                                UINT flags) {
            boxes.push_back({text, caption, flags});
            return text.rfind("Critical Error :", 0) == 0 ? IDOK : answer;
        };
        ProcessExitSeam = [](UINT code) { throw ProcessExit{code}; };
        // The three paths built from these folders would collapse to root-relative paths if the
        // lookup returned empty.
        ASSERT_FALSE(f.programFiles.empty());
        ASSERT_FALSE(f.appData.empty());
        ASSERT_FALSE(f.documents.empty());
        // app, docs and data end with a backslash; group does not. That difference shows in the
        // row texts checked below.
        app = f.programFiles + "\\Corvana II\\";
        docs = f.documents + "\\Norvex2\\";
        data = f.appData + "\\Norvex2\\";
        group = f.programs + "\\Corvana II";
    }

    // Creates the uninstall key. InstallLocation is written only for a non-null location, so null
    // and "" test different cases. DisplayName is 11 bytes: ten characters and the terminating
    // null.
    void Entry(const char* location) {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, product::kUninstallKey, 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        if (location)
            RegSetValueExA(k, "InstallLocation", 0, REG_SZ, (const BYTE*)location,
                           DWORD(strlen(location) + 1));
        RegSetValueExA(k, "DisplayName", 0, REG_SZ, (const BYTE*)"Corvana II", 11);
        RegCloseKey(k);
    }
    // The key counts as present whenever it can be opened for reading, whatever values it holds.
    bool EntryExists() {
        HKEY k = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, product::kUninstallKey, 0, KEY_READ, &k) !=
            ERROR_SUCCESS)
            return false;
        RegCloseKey(k);
        return true;
    }
    // Writes the configuration file with an [Options] section, then puts each pair under
    // [Locations] through the profile API, which adds or replaces the key in place.
    void Config(const std::vector<std::pair<const char*, std::string>>& values) {
        ASSERT_TRUE(fixture::MakeFile(data + "Norvex2.cfg", "[Options]\r\nRunOnce=1\r\n"));
        for (auto& [key, value] : values)
            ASSERT_TRUE(WritePrivateProfileStringA("Locations", key, value.c_str(),
                                                   (data + "Norvex2.cfg").c_str()));
    }
    // An installation as the install leaves it.
    void Installation() {
        // InstallLocation is app with its trailing backslash, which is what doubles the backslash
        // in the rows of RemovesEverythingOfOursAfterYes.
        Entry(app.c_str());
        for (const char* file : {"Norvex2.exe", "setup.exe", "UnzDll.dll", "lame.ax",
                                 "Data\\skin.bin", "Data\\Presets\\a.pre"})
            ASSERT_TRUE(fixture::MakeFile(app + file));
        // A read-only file in the application folder shows the removal clears the attribute.
        ASSERT_TRUE(fixture::MakeFile(app + "readme.txt", "r", FILE_ATTRIBUTE_READONLY));
        for (const char* file : {"cache\\c.tmp", "temp\\t.tmp", "Projects\\demo1\\song.wav",
                                 "Library\\lib.bin"})
            ASSERT_TRUE(fixture::MakeFile(docs + file));
        for (const char* file : {"bbobjects.bblib", "lrtemplates.lrtlib", "fontcache.sfif",
                                 "Presets\\p1.pre"})
            ASSERT_TRUE(fixture::MakeFile(data + file));
        // Four keys name document folders and three name files in the application-data folder.
        // These values decide what the uninstall removes beyond the application folder.
        Config({{"cache", docs + "cache\\"}, {"temp", docs + "temp\\"},
                {"prj", docs + "Projects\\"}, {"lib", docs + "Library\\"},
                {"bbo", data + "bbobjects.bblib"}, {"lrl", data + "lrtemplates.lrtlib"},
                {"sfc", data + "fontcache.sfif"}});
        ASSERT_TRUE(fixture::MakeFile(f.desktop + "\\Corvana.lnk"));
        for (const char* link : {"Corvana 2.lnk", "Help.lnk", "ReadMe.lnk", "Uninstall.lnk"})
            ASSERT_TRUE(fixture::MakeFile(group + "\\" + link));
    }
// A leading mark is swapped for its folder, so "$W\system32\" becomes the Windows folder +
// "\system32\". The full installation is laid out, then its key is deleted and recreated only when
// the case has an entry.
void CheckCode(const CodeCase& c) {
        SCOPED_TRACE(c.name);
        std::string location = c.location ? c.location : "";
        for (auto [mark, folder] : {std::pair{"$W", f.windows}, {"$P", f.programs},
                                    {"$F", f.programFiles}})
            if (location.rfind(mark, 0) == 0)
                location = folder + location.substr(2);
        Installation();
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, product::kUninstallKey);
        if (c.entry)
            Entry(c.location ? location.c_str() : nullptr);
        boxes.clear();
        TM form("/u");
        try {
            form.RunUninstall();
            // Reaching this line means RunUninstall returned without raising a critical error.
            ADD_FAILURE() << "no critical error";
        } catch (const ProcessExit& e) {
            EXPECT_EQ(e.code, 0u);
        }
        // Exactly one box, the critical error, so the projects question was never reached.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Critical Error :" + std::to_string(c.code));
        EXPECT_EQ(EntryExists(), c.entryLeft);
        // No rows, and the files and links below still exist, so the run stopped before touching
        // anything.
        EXPECT_EQ(form.RL->Count(), 0);
        EXPECT_TRUE(Exists(app + "Norvex2.exe"));
        EXPECT_TRUE(Exists(data + "Norvex2.cfg"));
        EXPECT_TRUE(Exists(f.windows + "\\win.ini"));
        EXPECT_TRUE(Exists(group + "\\Uninstall.lnk"));
    }
    std::vector<std::string> Rows(TM& form) {
        std::vector<std::string> rows;
        for (int i = 0; i < form.RL->Count(); ++i)
            rows.push_back(form.RL->Row(i));
        return rows;
    }
};

// The default answer is IDYES, so the projects folder goes.
TEST_F(Uninstall, RemovesEverythingOfOursAfterYes) {
    Installation();
    TM form("/u");
    form.RunUninstall();

    EXPECT_FALSE(EntryExists());
    EXPECT_FALSE(Exists(app));
    EXPECT_FALSE(Exists(docs));
    EXPECT_FALSE(Exists(data));
    EXPECT_FALSE(Exists(f.desktop + "\\Corvana.lnk"));
    EXPECT_FALSE(Exists(group));
    // The parent folders of the group and of docs stay; only what the installation added is
    // removed.
    EXPECT_TRUE(Exists(f.programs));
    EXPECT_TRUE(Exists(f.documents));

    // The projects question is the only box shown in a successful run.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Delete PROJECT directory\nand all project files ?");
    EXPECT_EQ(boxes[0].caption, "Confirm");
    EXPECT_EQ(boxes[0].flags, UINT(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1));

    // The run has 12 progress steps and finishes at the maximum.
    EXPECT_EQ(form.R->Max(), 12);
    EXPECT_EQ(form.R->Position(), 12);
    // Folder values from the configuration end with a backslash too. So "Projects\" + "\" +
    // "demo1\song.wav" doubles one as well, while the data folder row is written without its
    // trailing backslash.
    auto rows = Rows(form);
    // the install location ends with a backslash: doubled before each name
    for (const std::string& row :
         {"File: " + app + "\\Norvex2.exe", "File: " + app + "\\readme.txt",
          "File: " + app + "\\Data\\Presets\\a.pre", "Directory: " + app + "\\Data",
          "Directory: " + app, "File: " + docs + "cache\\\\c.tmp", "Directory: " + docs + "cache\\",
          "File: " + docs + "Projects\\\\demo1\\song.wav", "Directory: " + docs + "Projects\\",
          "Directory: " + docs + "Library\\", "File: " + data + "Presets\\p1.pre",
          "File: " + data + "Norvex2.cfg", "Directory: " + data.substr(0, data.size() - 1)})
        EXPECT_TRUE(Contains(rows, row)) << row;
    // the files of the configuration file go without a row
    EXPECT_FALSE(Contains(rows, "File: " + data + "bbobjects.bblib"));
    // The last row is the application-data folder. It is also shown in RInfo and selected in the
    // list.
    EXPECT_EQ(rows.back(), "Directory: " + data.substr(0, data.size() - 1));
    EXPECT_EQ(form.RInfo->Caption(), rows.back());
    EXPECT_EQ(form.RL->ItemIndex(), form.RL->Count() - 1);
}

// On No only the projects folder stays. The other document folders still go, Projects gets no
// Directory row, and the progress still reaches 12.
TEST_F(Uninstall, NoKeepsTheProjectsAndTheDocumentsFolder) {
    Installation();
    answer = IDNO;
    TM form("/u");
    form.RunUninstall();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(Exists(docs + "Projects\\demo1\\song.wav"));
    EXPECT_FALSE(Exists(docs + "cache"));
    EXPECT_FALSE(Exists(docs + "Library"));
    EXPECT_FALSE(Exists(app));
    EXPECT_FALSE(Exists(data));
    EXPECT_FALSE(Contains(Rows(form), "Directory: " + docs + "Projects\\"));
    EXPECT_EQ(form.R->Position(), 12);
}

// A folder value that names or holds the projects folder waits for the
// answer: kept on No, removed on Yes (a table of the three folder keys and
// both answers).
TEST_F(Uninstall, AFolderValueHoldingTheProjectsGoesOnlyOnYes) {
    // Three shapes of a folder value that concern the projects. cache names the projects folder
    // exactly. temp differs from it only in letter case and the missing trailing backslash. lib
    // holds the projects folder inside it. All three are kept on No with a "Kept: " row.
    struct Case {
        const char* key;
        std::string value;
        std::string projects;   // the "prj" value
    };
    const std::string prj = docs + "Projects\\", inLibrary = docs + "Library\\My Projects\\";
    const Case cases[] = {{"cache", docs + "Projects\\", prj},
                          {"temp", docs + "projects", prj},
                          {"lib", docs + "Library\\", inLibrary}};
    for (const Case& c : cases) {
        for (int given : {IDNO, IDYES}) {
            SCOPED_TRACE(std::string(c.key) + (given == IDYES ? " Yes" : " No"));
            // Each round lays out the installation again over whatever the previous round left.
            Installation();
            ASSERT_TRUE(WritePrivateProfileStringA("Locations", c.key, c.value.c_str(),
                                                   (data + "Norvex2.cfg").c_str()));
            ASSERT_TRUE(WritePrivateProfileStringA("Locations", "prj", c.projects.c_str(),
                                                   (data + "Norvex2.cfg").c_str()));
            ASSERT_TRUE(fixture::MakeFile(c.projects + "demo1\\song.wav"));
            answer = given;
            boxes.clear();
            TM form("/u");
            form.RunUninstall();
            ASSERT_EQ(boxes.size(), 1u);   // the question, as ever
            // The project file survives exactly when the answer was No.
            EXPECT_EQ(Exists(c.projects + "demo1\\song.wav"), given == IDNO);
            if (given == IDNO) {
                EXPECT_TRUE(Contains(Rows(form), "Kept: " + c.value));
            }
            EXPECT_EQ(form.R->Position(), 12);
        }
    }
}

// A file the installation did not make keeps its folder in the documents folder. Projects still
// goes on the default Yes, and the data folder still goes.
TEST_F(Uninstall, ForeignFileKeepsTheDocumentsFolder) {
    Installation();
    ASSERT_TRUE(fixture::MakeFile(docs + "My Mixes\\mine.wav", "mine"));
    TM form("/u");
    form.RunUninstall();
    EXPECT_EQ(fixture::ReadText(docs + "My Mixes\\mine.wav"), "mine");
    EXPECT_FALSE(Exists(docs + "Projects"));
    EXPECT_FALSE(Exists(data));
}

// Without the configuration file no document folder is named, so no question is asked. The
// application and data folders still go, and progress still ends at 12.
TEST_F(Uninstall, WithoutConfigurationFileNothingIsAsked) {
    Installation();
    ASSERT_TRUE(DeleteFileA((data + "Norvex2.cfg").c_str()));
    TM form("/u");
    form.RunUninstall();
    EXPECT_TRUE(boxes.empty());
    // not named, so not removed: the documents folder keeps its content
    EXPECT_TRUE(Exists(docs + "Projects\\demo1\\song.wav"));
    EXPECT_FALSE(Exists(app));
    EXPECT_FALSE(Exists(data));
    EXPECT_EQ(form.R->Position(), 12);
}

// Every configuration value points outside the installation: the Windows folder, the drive root,
// folders and files under C:\outside, the Windows folder's win.ini, and a path that climbs out of
// docs through "..". Each must produce a "Kept: " row and leave its target untouched.
TEST_F(Uninstall, ConfigurationNamingForeignPlacesRemovesNothingThere) {
    Installation();
    ASSERT_TRUE(fixture::MakeFile("C:\\outside\\keep.txt", "keep"));
    ASSERT_TRUE(fixture::MakeFile("C:\\outside\\prj\\song.wav", "keep"));
    ASSERT_TRUE(fixture::MakeFile("C:\\outside\\file.bin", "keep"));
    ASSERT_TRUE(fixture::MakeFile("C:\\rootfile.txt", "keep"));
    const std::string win = f.windows + "\\";
    // The run log is opened before the run.
    ASSERT_TRUE(sys::OpenRunLogAt("C:\\run.log", "uninstall test"));
    Config({{"cache", win}, {"temp", "C:\\"}, {"lib", "C:\\outside\\"},
            {"prj", "C:\\outside\\prj\\"}, {"bbo", "C:\\outside\\file.bin"},
            {"lrl", f.windows + "\\win.ini"}, {"sfc", docs + "..\\..\\..\\rootfile.txt"}});
    TM form("/u");
    form.RunUninstall();

    EXPECT_TRUE(boxes.empty());   // a folder that would be kept is not asked about
    auto rows = Rows(form);
    for (const std::string& row :
         {"Kept: " + win, std::string("Kept: C:\\"), std::string("Kept: C:\\outside\\"),
          std::string("Kept: C:\\outside\\prj\\"), std::string("Kept: C:\\outside\\file.bin"),
          "Kept: " + f.windows + "\\win.ini", "Kept: " + docs + "..\\..\\..\\rootfile.txt"})
        EXPECT_TRUE(Contains(rows, row)) << row;
    // Any row mentioning the Windows folder must be a Kept row, so nothing under it was removed or
    // listed as removed.
    for (const auto& row : rows)
        EXPECT_TRUE(row.find(f.windows) == std::string::npos || row.rfind("Kept: ", 0) == 0) << row;
    EXPECT_EQ(fixture::ReadText("C:\\outside\\keep.txt"), "keep");
    EXPECT_EQ(fixture::ReadText("C:\\outside\\prj\\song.wav"), "keep");
    EXPECT_EQ(fixture::ReadText("C:\\outside\\file.bin"), "keep");
    EXPECT_EQ(fixture::ReadText("C:\\rootfile.txt"), "keep");
    EXPECT_TRUE(Exists(f.windows + "\\win.ini"));
    EXPECT_TRUE(Exists(f.windows + "\\system32"));
    // the rest of the run goes on
    EXPECT_FALSE(Exists(app));
    EXPECT_FALSE(Exists(data));
    EXPECT_FALSE(Exists(group));
    EXPECT_EQ(form.R->Position(), 12);
}

// Calls the uninstall core directly with its events. Unregister checks that each file still exists
// when called, which proves components are unregistered before their files are deleted.
TEST_F(Uninstall, ComponentsUnregisterWhileTheirFilesAreThere) {
    Installation();
    std::vector<std::string> unregistered;
    std::vector<int> progress;
    uninstall::UninstallEvents ev;
    ev.Progress = [&](int p) { progress.push_back(p); };
    ev.Row = [](const std::string&) {};
    ev.ConfirmProjects = [] { return true; };
    ev.Unregister = [&](const std::string& path) {
        EXPECT_TRUE(Exists(path)) << path;
        unregistered.push_back(path);
    };
    // wavdest.ax is not part of Installation, so it is made here to give the second component a
    // file.
    ASSERT_TRUE(fixture::MakeFile(app + "wavdest.ax"));
    auto r = uninstall::RunUninstall(uninstall::ResolveUninstallFolders(), {"lame.ax", "wavdest.ax"},
                                     ev);
    EXPECT_TRUE(r.Status.Ok()) << product::Describe(r.Status);
    EXPECT_EQ(r.InstallLocation, app);
    // Components are unregistered in the order of the list passed in, each joined to the install
    // location.
    EXPECT_EQ(unregistered, (std::vector<std::string>{app + "lame.ax", app + "wavdest.ax"}));
    // Each of the 12 steps is reported once, in order, with no repeats.
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_FALSE(Exists(app));
}

// ---------------------------------------------------------------- fatal codes

const CodeCase kCodeCases[] = {
    {"NoEntry", "", false, 30, false},
    {"NoInstallLocation", nullptr, true, 31, true},
    {"EmptyInstallLocation", "", true, 31, true},
    {"TwoCharacters", "C:", true, 32, false},
    {"WindowsExact", "$W", true, 33, false},
    {"WindowsWithBackslash", "$W\\", true, 33, false},
    {"ProgramsExact", "$P", true, 34, false},
    {"ProgramFilesExact", "$F", true, 35, false},
    {"ProgramFilesWithBackslash", "$F\\", true, 35, false},
    {"DriveRoot", "C:\\", true, 32, false},
    {"SystemFolder", "$W\\system32\\", true, 32, false},
    {"Relative", "Corvana II\\", true, 32, false},
    // only inside a program-files folder: not the Windows folder, not a
    // user profile, not another drive's data folder
    {"InsideWindows", "$W\\Corvana II\\", true, 32, false},
    {"AUsersProfile", "C:\\users\\alice", true, 32, false},
    {"OtherDriveData", "D:\\Data\\", true, 32, false},
    {"NextToProgramFiles", "C:\\Corvana II\\", true, 32, false},
};

// Each case stops before any file is touched; the entry is gone from code
// 32 on. (One test over the table, a fresh installation per case.)
// The install's own writers leave the entry, the configuration file, the
// folder tree and the links; the uninstall finds all of it through the same
// tables and removes it, and the inspection reads the same entry.
TEST_F(Uninstall, RemovesWhatTheInstallWrote) {
    // The install must compute the same three folders the fixture uses; otherwise every check
    // below would look at other paths.
    const install::TInstallDirs dirs = install::ComputeInstallDirs(install::ReadSpecialRoots());
    ASSERT_EQ(dirs.AppDir, app);
    ASSERT_EQ(dirs.DocsDir, docs);
    ASSERT_EQ(dirs.AppDataDir, data);
    const product::TStatus tree = install::CreateDirectoryTree(dirs);
    ASSERT_TRUE(tree.Ok()) << product::Describe(tree);
    // A file is made under app for each shortcut target before the links are created.
    for (const product::TShortcut& link : product::kShortcuts)
        ASSERT_TRUE(fixture::MakeFile(app + link.target));
    // the archive places the configuration file; the install writes its keys
    ASSERT_TRUE(fixture::MakeFile(data + product::kConfigFileName, "[Options]\r\n"));
    const product::TStatus config = install::WriteConfiguration(dirs.AppDataDir, dirs.DocsDir);
    ASSERT_TRUE(config.Ok()) << product::Describe(config);
    install::TEntryInputs in;
    in.appDir = dirs.AppDir;
    in.version = "2.1.3";
    in.url = "http://maker.invalid/";
    in.today.wYear = 2027;
    in.today.wMonth = 1;
    in.today.wDay = 5;
    const product::TStatus entry = install::WriteUninstallEntry(install::UninstallValues(in));
    ASSERT_TRUE(entry.Ok()) << product::Describe(entry);
    // Shell links are created through COM, so the thread is initialised here and uninitialised
    // after the loop.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    ASSERT_TRUE(CreateDirectoryA(group.c_str(), nullptr));
    std::vector<std::string> links;
    for (const product::TShortcut& link : product::kShortcuts) {
        // Desktop links go to the desktop folder; every other link goes into the program group.
        const std::string& folder = link.folder == product::LinkFolder::Desktop ? f.desktop : group;
        EXPECT_EQ(install::CreateShortcut(folder, app + link.target, link.linkName, link.arguments),
                  install::LinkResult::Created)
            << link.linkName;
        links.push_back(folder + "\\" + link.linkName + ".lnk");
        EXPECT_TRUE(Exists(links.back())) << links.back();
    }
    CoUninitialize();
    // The inspection reads the version from the entry the install just wrote; after the uninstall
    // it reads "".
    EXPECT_EQ(inspection::ReadInstalledVersion(), "2.1.3");

    std::vector<int> progress;
    uninstall::UninstallEvents ev;
    ev.Progress = [&](int p) { progress.push_back(p); };
    ev.Row = [](const std::string&) {};
    ev.ConfirmProjects = [] { return true; };
    ev.Unregister = [](const std::string&) {};
    // An empty component list means nothing is unregistered.
    const uninstall::UninstallResult r =
        uninstall::RunUninstall(uninstall::ResolveUninstallFolders(), {}, ev);
    ASSERT_TRUE(r.Status.Ok()) << product::Describe(r.Status);
    EXPECT_EQ(r.InstallLocation, app);
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_FALSE(EntryExists());
    EXPECT_EQ(inspection::ReadInstalledVersion(), "");
    // Every path in the install's folder plan is gone afterwards, along with each link and the
    // group.
    for (const install::TTreeStep& step : install::DirectoryTreePlan(dirs))
        EXPECT_FALSE(Exists(step.path)) << step.path;
    for (const std::string& link : links)
        EXPECT_FALSE(Exists(link)) << link;
    EXPECT_FALSE(Exists(group));
}

// Each case runs on a fresh installation. Codes traced from the table: no entry gives 30. A
// missing or empty InstallLocation gives 31 and leaves the key. The Windows folder gives 33, the
// programs folder 34 and the program-files folder 35, with or without a trailing backslash. Any
// other location outside a program-files folder gives 32: the root, system32, a relative path,
// another drive, or a profile.
TEST_F(Uninstall, FatalCodesStopBeforeAnyFileIsTouched) {
    for (const CodeCase& c : kCodeCases)
        CheckCode(c);
}

} // namespace
