// What the uninstall may delete, decided on texts: the guard of the install
// location and the rule that a path from the configuration file is removed
// only inside the install's own folders.
#include <gtest/gtest.h>

#include <string>

#include "uninstall/Guard.h"

namespace {

using uninstall::GuardCode;

// The protected folders of a 32-bit Windows, in the order of the list.
uninstall::ProtectedPaths Folders() {
    uninstall::ProtectedPaths p(uninstall::kProtectedFolderCount);
    auto set = [&](const char* name, const char* path) {
        for (size_t i = 0; i < uninstall::kProtectedFolderCount; ++i)
            if (std::string(uninstall::kProtectedFolders[i].Name) == name)
                p[i] = path;
    };
    set("CSIDL_WINDOWS", "C:\\Windows");
    set("CSIDL_COMMON_PROGRAMS", "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs");
    set("CSIDL_PROGRAM_FILES", "C:\\Program Files");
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

struct GuardCase {
    const char* name;
    const char* location;
    GuardCode code;
};

const GuardCase kGuardCases[] = {
    {"Ours", "C:\\Program Files\\Corvana II\\", GuardCode::Ok},
    {"OursWithoutBackslash", "C:\\Program Files\\Corvana II", GuardCode::Ok},
    {"OtherDrive", "D:\\Apps\\Corvana II\\", GuardCode::Ok},
    {"Empty", "", GuardCode::NoFolderOfItsOwn},
    {"TwoCharacters", "C:", GuardCode::NoFolderOfItsOwn},
    {"WindowsExact", "C:\\Windows", GuardCode::WindowsFolder},
    {"ProgramsExact", "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs",
     GuardCode::ProgramsFolder},
    {"ProgramFilesExact", "C:\\Program Files", GuardCode::ProgramFilesFolder},
    {"WindowsOtherCase", "c:\\WINDOWS", GuardCode::WindowsFolder},
    {"WindowsTrailingBackslash", "C:\\Windows\\", GuardCode::WindowsFolder},
    {"WindowsTwoBackslashes", "C:\\\\Windows\\\\", GuardCode::WindowsFolder},
    {"WindowsSlashes", "C:/Windows/", GuardCode::WindowsFolder},
    {"WindowsTrailingDot", "C:\\Windows.", GuardCode::WindowsFolder},
    {"ProgramsOtherCase", "c:\\programdata\\microsoft\\windows\\start menu\\programs\\",
     GuardCode::ProgramsFolder},
    {"ProgramFilesTrailingBackslash", "C:\\Program Files\\", GuardCode::ProgramFilesFolder},
    {"DriveRoot", "C:\\", GuardCode::NoFolderOfItsOwn},
    {"OtherDriveRoot", "E:\\", GuardCode::NoFolderOfItsOwn},
    {"DriveRootSlash", "D:/", GuardCode::NoFolderOfItsOwn},
    {"SystemFolder", "C:\\WINDOWS\\System32\\", GuardCode::NoFolderOfItsOwn},
    {"CommonFiles", "C:\\Program Files\\Common Files", GuardCode::NoFolderOfItsOwn},
    {"SharedAppData", "C:\\ProgramData\\", GuardCode::NoFolderOfItsOwn},
    {"SharedDocuments", "C:\\Users\\Public\\Documents\\", GuardCode::NoFolderOfItsOwn},
    {"SharedDesktop", "C:\\Users\\Public\\Desktop", GuardCode::NoFolderOfItsOwn},
    {"UsersRoot", "C:\\Users\\", GuardCode::NoFolderOfItsOwn},
    {"DotDotBackToUsers", "C:\\users\\..\\users", GuardCode::NoFolderOfItsOwn},
    {"ContainsTheDocuments", "D:\\Data", GuardCode::NoFolderOfItsOwn},
    {"ContainsStartMenu", "C:\\ProgramData\\Microsoft", GuardCode::NoFolderOfItsOwn},
    {"Relative", "Corvana II\\", GuardCode::NoFolderOfItsOwn},
    {"RootRelative", "\\Corvana II\\", GuardCode::NoFolderOfItsOwn},
    {"Network", "\\\\server\\share\\Corvana II\\", GuardCode::NoFolderOfItsOwn},
    {"DotDot", "C:\\Program Files\\Corvana II\\..\\..\\", GuardCode::NoFolderOfItsOwn},
    {"Stream", "C:\\Program Files\\Corvana II:x", GuardCode::NoFolderOfItsOwn},
    {"Wildcard", "C:\\Program Files\\*", GuardCode::NoFolderOfItsOwn},
    {"InsideWindowsIsAllowed", "C:\\Windows\\Corvana II\\", GuardCode::Ok},
};

// (one test over the table: every case is named in its failure message)
TEST(InstallLocationGuard, RefusesWhatIsNoFolderOfItsOwn) {
    const auto folders = Folders();
    for (const GuardCase& c : kGuardCases)
        EXPECT_EQ(uninstall::CheckInstallLocation(c.location, folders), c.code)
            << c.name << ": " << c.location;
}

TEST(InstallLocationGuard, ExactComparisonComesFirst) {
    // with no shell folders at all only the length counts
    uninstall::ProtectedPaths none(uninstall::kProtectedFolderCount);
    EXPECT_EQ(uninstall::CheckInstallLocation("C:\\Windows", none), GuardCode::Ok);
    EXPECT_EQ(uninstall::CheckInstallLocation("ab", none), GuardCode::NoFolderOfItsOwn);
    // the order Windows, programs, program files decides between equal texts
    uninstall::ProtectedPaths same(uninstall::kProtectedFolderCount, "C:\\X");
    EXPECT_EQ(uninstall::CheckInstallLocation("C:\\X", same), GuardCode::WindowsFolder);
}

// ---------------------------------------------------------------- containment

struct InsideCase {
    const char* name;
    const char* path;
    bool inside;
};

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
    auto own = uninstall::OwnFoldersFrom("C:\\users\\Public\\Documents", "C:\\ProgramData");
    EXPECT_EQ(own.Documents, "C:\\users\\Public\\Documents\\Norvex2");
    EXPECT_EQ(own.ApplicationData, "C:\\ProgramData\\Norvex2");
    for (const InsideCase& c : kInsideCases)
        EXPECT_EQ(uninstall::IsInsideOwnFolders(c.path, own), c.inside) << c.name << ": " << c.path;
}

TEST(OwnFolders, UnresolvedSpecialFolderGivesNoOwnFolder) {
    auto own = uninstall::OwnFoldersFrom("", "");
    EXPECT_TRUE(own.Documents.empty());
    EXPECT_TRUE(own.ApplicationData.empty());
    EXPECT_FALSE(uninstall::IsInsideOwnFolders("\\Norvex2\\cache\\", own));
    EXPECT_FALSE(uninstall::IsInsideOwnFolders("C:\\Norvex2\\cache\\", own));
}

} // namespace
