// What the uninstall may delete, decided on texts: the guard of the install
// location and the rule that a path from the configuration file is removed
// only inside the install's own folders.
#include <gtest/gtest.h>

#include <string>

#include "uninstall/Guard.h"

namespace {

using product::Code;

// The protected folders of a 32-bit Windows, in the order of the list.
uninstall::ProtectedPaths Folders() {
    // The set helper looks each name up in kProtectedFolders, so every path lands at its folder's
    // index whatever the order of that list; a name not in the list sets nothing.
    uninstall::ProtectedPaths p(uninstall::kProtectedFolderCount);
    auto set = [&](const char* name, const char* path) {
        // Scans the whole list rather than stopping at the first match, so every entry of that
        // name receives the path.
        for (size_t i = 0; i < uninstall::kProtectedFolderCount; ++i)
            if (std::string(uninstall::kProtectedFolders[i].Name) == name)
                p[i] = path;
    };
    set("CSIDL_WINDOWS", "C:\\Windows");
    set("CSIDL_COMMON_PROGRAMS", "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs");
    set("CSIDL_PROGRAM_FILES", "C:\\Program Files");
    set("CSIDL_PROGRAM_FILESX86", "C:\\Program Files (x86)");
    set("CSIDL_SYSTEM", "C:\\Windows\\system32");
    set("CSIDL_PROGRAM_FILES_COMMON", "C:\\Program Files\\Common Files");
    set("CSIDL_COMMON_APPDATA", "C:\\ProgramData");
    set("CSIDL_COMMON_DOCUMENTS", "C:\\users\\Public\\Documents");
    set("CSIDL_COMMON_DESKTOPDIRECTORY", "C:\\users\\Public\\Desktop");
    set("CSIDL_PROFILES", "C:\\users");
    set("CSIDL_PROFILE", "C:\\users\\me");
    set("CSIDL_PERSONAL", "D:\\Data\\My Documents");
    // CSIDL_SYSTEMX86 and others left empty: unresolved folders protect nothing
    return p;
}

// One location text given to CheckInstallLocation with the fixed-drive flag true, and the code it
// must return.
struct GuardCase {
    const char* name;
    const char* location;
    Code code;
};

// Ok only for a folder strictly below Program Files or Program Files (x86). The exact Windows,
// Programs and Program Files folders get their own codes, even through letter case, slashes,
// doubled backslashes or a trailing dot. Everything else returns LocationNotOwn: other protected
// folders, their children, drive roots, relative, network and stream paths, wildcards, and any
// path containing "..", even one that leads back inside Program Files.
const GuardCase kGuardCases[] = {
    {"Ours", "C:\\Program Files\\Corvana II\\", Code::Ok},
    {"OursWithoutBackslash", "C:\\Program Files\\Corvana II", Code::Ok},
    {"DeeperInProgramFiles", "C:\\Program Files\\Maker\\Corvana II\\", Code::Ok},
    {"InX86ProgramFiles", "C:\\Program Files (x86)\\Corvana II\\", Code::Ok},
    {"OtherDrive", "D:\\Apps\\Corvana II\\", Code::LocationNotOwn},
    {"Empty", "", Code::LocationNotOwn},
    {"TwoCharacters", "C:", Code::LocationNotOwn},
    {"WindowsExact", "C:\\Windows", Code::LocationIsWindows},
    {"ProgramsExact", "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs",
     Code::LocationIsPrograms},
    {"ProgramFilesExact", "C:\\Program Files", Code::LocationIsProgramFiles},
    {"WindowsOtherCase", "c:\\WINDOWS", Code::LocationIsWindows},
    {"WindowsTrailingBackslash", "C:\\Windows\\", Code::LocationIsWindows},
    {"WindowsTwoBackslashes", "C:\\\\Windows\\\\", Code::LocationIsWindows},
    {"WindowsSlashes", "C:/Windows/", Code::LocationIsWindows},
    {"WindowsTrailingDot", "C:\\Windows.", Code::LocationIsWindows},
    {"ProgramsOtherCase", "c:\\programdata\\microsoft\\windows\\start menu\\programs\\",
     Code::LocationIsPrograms},
    {"ProgramFilesTrailingBackslash", "C:\\Program Files\\", Code::LocationIsProgramFiles},
    {"DriveRoot", "C:\\", Code::LocationNotOwn},
    {"OtherDriveRoot", "E:\\", Code::LocationNotOwn},
    {"DriveRootSlash", "D:/", Code::LocationNotOwn},
    {"SystemFolder", "C:\\WINDOWS\\System32\\", Code::LocationNotOwn},
    {"CommonFiles", "C:\\Program Files\\Common Files", Code::LocationNotOwn},
    {"SharedAppData", "C:\\ProgramData\\", Code::LocationNotOwn},
    {"SharedDocuments", "C:\\Users\\Public\\Documents\\", Code::LocationNotOwn},
    {"SharedDesktop", "C:\\Users\\Public\\Desktop", Code::LocationNotOwn},
    {"UsersRoot", "C:\\Users\\", Code::LocationNotOwn},
    {"DotDotBackToUsers", "C:\\users\\..\\users", Code::LocationNotOwn},
    {"ContainsTheDocuments", "D:\\Data", Code::LocationNotOwn},
    {"ContainsStartMenu", "C:\\ProgramData\\Microsoft", Code::LocationNotOwn},
    {"Relative", "Corvana II\\", Code::LocationNotOwn},
    {"RootRelative", "\\Corvana II\\", Code::LocationNotOwn},
    {"Network", "\\\\server\\share\\Corvana II\\", Code::LocationNotOwn},
    {"DotDot", "C:\\Program Files\\Corvana II\\..\\..\\", Code::LocationNotOwn},
    {"Stream", "C:\\Program Files\\Corvana II:x", Code::LocationNotOwn},
    {"Wildcard", "C:\\Program Files\\*", Code::LocationNotOwn},
    // only strictly inside a program-files folder, never in the Windows
    // folder or a user profile
    {"InsideWindows", "C:\\Windows\\Corvana II\\", Code::LocationNotOwn},
    {"DeepInsideWindows", "C:\\Windows\\System32\\drivers", Code::LocationNotOwn},
    {"InsideWindowsOtherSpelling", "c:/windows./Temp\\", Code::LocationNotOwn},
    {"AUsersProfile", "C:\\Users\\alice", Code::LocationNotOwn},
    {"InsideAUsersProfile", "C:\\users\\alice\\AppData\\Corvana II\\",
     Code::LocationNotOwn},
    {"InsideOwnProfile", "C:\\users\\me\\Corvana II", Code::LocationNotOwn},
    {"PublicProfile", "C:\\Users\\Public\\Corvana II", Code::LocationNotOwn},
    {"DataFolderOnOtherDrive", "D:\\Data\\", Code::LocationNotOwn},
    {"InsideDataFolder", "D:\\Data\\Corvana II\\", Code::LocationNotOwn},
    {"ProgramFilesOnOtherDrive", "D:\\Program Files\\Corvana II\\", Code::LocationNotOwn},
    {"SiblingOfProgramFiles", "C:\\Program Files2\\Corvana II\\", Code::LocationNotOwn},
    {"SharedAppDataChild", "C:\\ProgramData\\Norvex2\\", Code::LocationNotOwn},
    {"EscapeFromProgramFiles", "C:\\Program Files\\..\\Users\\alice", Code::LocationNotOwn},
};

// (one test over the table: every case is named in its failure message)
TEST(InstallLocationGuard, RefusesWhatIsNoFolderOfItsOwn) {
    // Built once and shared by every case, so each case sees the same protected folders.
    const auto folders = Folders();
    for (const GuardCase& c : kGuardCases)
        EXPECT_EQ(uninstall::CheckInstallLocation(c.location, folders, true), c.code)
            << c.name << ": " << c.location;
}

// A false fixed-drive flag turns only an Ok result into LocationNotOwn; the exact-folder codes are
// reported as they are.
TEST(InstallLocationGuard, OnlyOnAFixedDrive) {
    const auto folders = Folders();
    EXPECT_EQ(uninstall::CheckInstallLocation("C:\\Program Files\\Corvana II\\", folders, true),
              Code::Ok);
    EXPECT_EQ(uninstall::CheckInstallLocation("C:\\Program Files\\Corvana II\\", folders, false),
              Code::LocationNotOwn);
    // the designed codes stay whatever the drive
    EXPECT_EQ(uninstall::CheckInstallLocation("C:\\Windows", folders, false),
              Code::LocationIsWindows);
    EXPECT_EQ(uninstall::CheckInstallLocation("C:\\Program Files", folders, false),
              Code::LocationIsProgramFiles);
    // The two-character drive text stays LocationNotOwn on either kind of drive.
    EXPECT_EQ(uninstall::CheckInstallLocation("C:", folders, false), Code::LocationNotOwn);
}

TEST(InstallLocationGuard, ExactComparisonComesFirst) {
    // with no shell folders at all nothing is a program-files folder, so
    // nothing passes; the short text keeps its own code
    uninstall::ProtectedPaths none(uninstall::kProtectedFolderCount);
    // With every protected entry empty, "C:\Windows" matches no folder and so gets no designed
    // code; empty entries match nothing.
    EXPECT_EQ(uninstall::CheckInstallLocation("C:\\Windows", none, true),
              Code::LocationNotOwn);
    // Two characters, like "C:" in the table, are too short to be a location and return
    // LocationNotOwn.
    EXPECT_EQ(uninstall::CheckInstallLocation("ab", none, true), Code::LocationNotOwn);
    // the order Windows, programs, program files decides between equal texts
    uninstall::ProtectedPaths same(uninstall::kProtectedFolderCount, "C:\\X");
    // All entries equal "C:\X", so the text matches the Windows, Programs and Program Files
    // folders at once; Windows is checked first and its code wins.
    EXPECT_EQ(uninstall::CheckInstallLocation("C:\\X", same, true), Code::LocationIsWindows);
}

// ---------------------------------------------------------------- containment

struct InsideCase {
    // A path given to IsInsideOwnFolders and whether it must count as inside.
    const char* name;
    const char* path;
    bool inside;
};

// True only for paths strictly below one of the install's own folders, after letter case and
// slashes are evened out. The own folders themselves, a sibling that shares their prefix, a ".."
// escape, and relative, network or blank paths are all false.
const InsideCase kInsideCases[] = {
    {"Cache", "C:\\users\\Public\\Documents\\Norvex2\\cache\\", true},
    {"Projects", "C:\\users\\Public\\Documents\\Norvex2\\Projects\\", true},
    {"DeepInside", "C:\\users\\Public\\Documents\\Norvex2\\a\\b\\c", true},
    {"AppDataFile", "C:\\ProgramData\\Norvex2\\bbobjects.bblib", true},
    {"OtherCaseAndSlashes", "c:/PROGRAMDATA/norvex2/fontcache.sfif", true},
    {"DocumentsFolderItself", "C:\\users\\Public\\Documents\\Norvex2\\", false},
    {"AppDataFolderItself", "C:\\ProgramData\\Norvex2", false},
    {"SiblingWithSamePrefix", "C:\\ProgramData\\Norvex2x\\cache\\", false},
    {"SharedDocuments", "C:\\users\\Public\\Documents\\", false},
    {"WindowsFolder", "C:\\Windows\\", false},
    {"DriveRoot", "C:\\", false},
    {"OtherDrive", "D:\\", false},
    {"AnotherProgram", "C:\\Program Files\\Other\\", false},
    {"AnotherUsersProfile", "C:\\users\\someone\\Documents\\", false},
    {"EscapesWithDotDot", "C:\\ProgramData\\Norvex2\\..\\..\\Windows\\", false},
    {"Relative", "Norvex2\\cache\\", false},
    {"Network", "\\\\server\\C$\\ProgramData\\Norvex2\\cache", false},
    {"Blank", " ", false},
};

TEST(OwnFolders, OnlyStrictlyInsideTheInstallsOwnFolders) {
    // Each own folder is the given special folder with the program's subfolder name appended after
    // a backslash.
    auto own = uninstall::OwnFoldersFrom("C:\\users\\Public\\Documents", "C:\\ProgramData");
    EXPECT_EQ(own.Documents, "C:\\users\\Public\\Documents\\Norvex2");
    EXPECT_EQ(own.ApplicationData, "C:\\ProgramData\\Norvex2");
    for (const InsideCase& c : kInsideCases)
        EXPECT_EQ(uninstall::IsInsideOwnFolders(c.path, own), c.inside) << c.name << ": " << c.path;
}

TEST(OwnFolders, WhatNamesOrContainsTheProjectsFolder) {
    // NamesOrContains is true for the projects folder itself or any folder above it. It is false
    // for a child or a sibling of it, for an empty text, and for a path that ends in "..".
    const std::string projects = "C:\\users\\Public\\Documents\\Norvex2\\Projects\\";
    struct Case {
        const char* path;
        bool holds;
    } cases[] = {
        {"C:\\users\\Public\\Documents\\Norvex2\\Projects\\", true},
        {"c:/USERS/public/documents/norvex2/projects", true},
        {"C:\\users\\Public\\Documents\\Norvex2\\", true},
        {"C:\\users\\Public\\Documents\\Norvex2\\Projects\\..\\", false},   // no path at all
        {"C:\\users\\Public\\Documents\\Norvex2\\cache\\", false},
        {"C:\\users\\Public\\Documents\\Norvex2\\Projects\\demo1\\", false},
        {"C:\\users\\Public\\Documents\\Norvex2\\Projects2\\", false},
        {"", false},
    };
    // Each failure message carries the path tried, since the cases have no names.
    for (const Case& c : cases)
        EXPECT_EQ(uninstall::NamesOrContains(c.path, projects), c.holds) << c.path;
}

TEST(OwnFolders, UnresolvedSpecialFolderGivesNoOwnFolder) {
    // An unresolved special folder, given as an empty text, yields an empty own folder instead of
    // a bare "\" plus subfolder name.
    auto own = uninstall::OwnFoldersFrom("", "");
    EXPECT_TRUE(own.Documents.empty());
    EXPECT_TRUE(own.ApplicationData.empty());
    // Had the empty text been joined naively, this rootless path would fall inside "\Norvex2";
    // with empty own folders nothing counts as inside.
    EXPECT_FALSE(uninstall::IsInsideOwnFolders("\\Norvex2\\cache\\", own));
    // A path on a drive root with the same subfolder name is not inside either.
    EXPECT_FALSE(uninstall::IsInsideOwnFolders("C:\\Norvex2\\cache\\", own));
}

} // namespace
