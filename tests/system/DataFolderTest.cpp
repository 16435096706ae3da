// Shared data folders opened as themselves and held, the access rule read
// and written through the held handle, and files with more than one name
// (hard links): deleted or replaced as a name, never with their attributes
// or content changed. (Folders that are links: DataFolderLinkTest.cpp, run
// through tests/uninstall/with_links.sh.)
#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <string>

#include "SystemTestSupport.h"
#include "install/DemoProjects.h"
#include "install/DirectoryTree.h"
#include "system/FileOps.h"
#include "system/Files.h"
#include "system/NtfsHelp.h"
#include "system/OwnFolder.h"

using namespace testsupport;

namespace {

// ---------------------------------------------------------------- own folders

TEST(OwnFolder, APlainFolderIsItsOwnAndHeld) {
    const std::string dir = FreshFolder("own");
    ASSERT_FALSE(dir.empty());
    sys::TOwnFolder f = sys::TOwnFolder::Open(dir);
    ASSERT_TRUE(f.Ok()) << f.Cause();
    EXPECT_NE(f.Handle(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(f.Recheck(), sys::FolderCheck::Own);
    // other spellings of the same path name the same folder
    EXPECT_EQ(sys::CheckOwnFolder(dir.substr(0, dir.size() - 1)), sys::FolderCheck::Own);
    std::string upper = dir;
    for (char& c : upper)
        c = char(toupper((unsigned char)c));
    EXPECT_EQ(sys::CheckOwnFolder(upper), sys::FolderCheck::Own);
    // files can be made inside it while it is held
    EXPECT_TRUE(WriteText(dir + "inside.txt", "x"));
}

TEST(OwnFolder, WhatIsNoFolderOfItsOwn) {
    const std::string dir = FreshFolder("notown");
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(WriteText(dir + "file", "x"));
    EXPECT_EQ(sys::TOwnFolder::Open(dir + "file\\").Check(), sys::FolderCheck::NotAFolder);
    EXPECT_EQ(sys::TOwnFolder::Open(dir + "missing\\").Check(), sys::FolderCheck::Missing);
    EXPECT_EQ(sys::CheckOwnFolder(dir + "missing"), sys::FolderCheck::Missing);
    sys::TOwnFolder missing = sys::TOwnFolder::Open(dir + "missing\\");
    EXPECT_NE(missing.Cause().find(dir + "missing\\"), std::string::npos) << missing.Cause();
}

// While it is held nobody can rename or remove the folder on Windows (the
// handle does not share deletion), so no link can take its place between
// the check and the writes. Wine lets a folder be renamed all the same;
// what it can show is that the recheck before each write finds the folder
// gone, and a new folder at its name a different one.
TEST(OwnFolder, ARecheckFindsTheFolderGoneOrReplaced) {
    const std::string parent = FreshFolder("held");
    ASSERT_FALSE(parent.empty());
    const std::string dir = parent + "data", away = parent + "away";
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
    sys::TOwnFolder f = sys::TOwnFolder::Open(dir);
    ASSERT_TRUE(f.Ok()) << f.Cause();
    EXPECT_EQ(f.Recheck(), sys::FolderCheck::Own);
    if (!MoveFileA(dir.c_str(), away.c_str())) {
        // as on Windows: held, it cannot be moved away
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
        return;
    }
    EXPECT_EQ(f.Recheck(), sys::FolderCheck::Missing);
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
    EXPECT_EQ(f.Recheck(), sys::FolderCheck::Replaced);
    EXPECT_NE(f.RecheckCause(sys::FolderCheck::Replaced).find(dir), std::string::npos);
}

TEST(DataFolders, TheTreeHoldsItsDataFoldersOnly) {
    const std::string root = FreshFolder("tree");
    ASSERT_FALSE(root.empty());
    install::TInstallDirs d;
    d.AppDir = root + "app\\";
    d.DocsDir = root + "docs\\";
    d.AppDataDir = root + "data\\";
    d.ProjectsDir = d.DocsDir + "Projects\\";
    d.LibraryDir = d.DocsDir + "Library\\";
    install::TDataFolders held;
    product::TStatus st = install::CreateDirectoryTree(d, held);
    ASSERT_TRUE(st.Ok()) << product::Describe(st);
    for (const std::string& data : {d.DocsDir, d.AppDataDir, d.DocsDir + "cache\\A\\",
                                    d.ProjectsDir + "demo5\\", d.LibraryDir}) {
        EXPECT_NE(held.HandleOf(data), nullptr) << data;
        EXPECT_TRUE(held.Recheck(data).Ok()) << data;
    }
    EXPECT_EQ(held.HandleOf(d.AppDir), nullptr);
    EXPECT_EQ(held.HandleOf(d.AppDir + "presets\\"), nullptr);
    EXPECT_TRUE(held.RecheckAll().Ok());
    // the application folder is not held: it can go
    EXPECT_TRUE(MoveFileA((d.AppDir + "Data").c_str(), (d.AppDir + "Data2").c_str()));
    held.Release();
    EXPECT_TRUE(held.Empty());
}

// ---------------------------------------------------------------- the grant

TEST(GrantThroughHandle, GrantsOnTheHeldFolderAndAgain) {
    const std::string dir = FreshFolder("handlegrant");
    ASSERT_FALSE(dir.empty());
    sys::TOwnFolder f = sys::TOwnFolder::Open(dir);
    ASSERT_TRUE(f.Ok()) << f.Cause();
    const sys::AclGrant first = sys::GrantEveryoneThrough(f.Handle());
    EXPECT_NE(first, sys::AclGrant::Failed) << GetLastError();
    EXPECT_NE(sys::GrantEveryoneThrough(f.Handle()), sys::AclGrant::Failed);
    EXPECT_TRUE(WriteText(dir + "after.txt", "x"));
}

TEST(GrantThroughHandle, AHandleWithoutTheRightsGetsNothing) {
    const std::string dir = FreshFolder("norights");
    ASSERT_FALSE(dir.empty());
    // opened for its attributes only: the list can be neither read nor written
    HANDLE h = CreateFileA(dir.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(sys::GrantEveryoneThrough(h), sys::AclGrant::Failed);
    CloseHandle(h);
}

TEST(GrantThroughHandle, SetAccessRightsRefusesWhatIsNoFolderOfItsOwn) {
    const std::string dir = FreshFolder("refuse");
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(WriteText(dir + "file", "x"));
    TNTFSHelp ntfs;
    EXPECT_FALSE(ntfs.SetAccessRights(dir + "file"));
    EXPECT_FALSE(ntfs.SetAccessRights(dir + "file\\"));
    EXPECT_TRUE(ntfs.SetAccessRights(dir));
}

// ---------------------------------------------------------------- hard links

DWORD Attributes(const std::string& p) { return GetFileAttributesA(p.c_str()); }

// A foreign file with the given attributes, and a second name of it in a
// folder of ours.
struct LinkedPair {
    std::string foreign, link;
};
LinkedPair MakeLinked(const std::string& name, DWORD attributes) {
    LinkedPair p;
    const std::string foreignDir = FreshFolder("foreign"), ours = FreshFolder("ours");
    p.foreign = foreignDir + name;
    p.link = ours + name;
    EXPECT_TRUE(WriteText(p.foreign, "foreign content"));
    EXPECT_TRUE(CreateHardLinkA(p.link.c_str(), p.foreign.c_str(), nullptr)) << GetLastError();
    if (attributes) {
        EXPECT_TRUE(SetFileAttributesA(p.foreign.c_str(), attributes));
    }
    return p;
}

struct HardLinkCase {
    const char* name;
    DWORD attributes;     // of the foreign file
    bool nameGoes;        // the second name can go without changing them
};
void PrintTo(const HardLinkCase& c, std::ostream* os) { *os << c.name; }

const HardLinkCase kHardLinkCases[] = {
    {"Plain", 0, true},
    {"Hidden", FILE_ATTRIBUTE_HIDDEN, true},
    {"ReadOnly", FILE_ATTRIBUTE_READONLY, false},
    {"ReadOnlyHidden", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, false},
};

class HardLink : public ::testing::TestWithParam<HardLinkCase> {};

TEST_P(HardLink, DeletingTheNameLeavesTheOtherFileAsItWas) {
    const HardLinkCase& c = GetParam();
    LinkedPair p = MakeLinked("deleted.txt", c.attributes);
    const DWORD before = Attributes(p.foreign);
    {
        sys::TOpenedEntry e = sys::OpenEntry(p.link, false);
        ASSERT_EQ(e.Kind, sys::EntryKind::Own);
        ASSERT_EQ(sys::LinkCount(e.Handle.get()), 2u) << "no hard link made";
    }
    const sys::DeleteResult r = sys::DeleteFileNoFollow(p.link);
    EXPECT_EQ(r == sys::DeleteResult::Deleted, c.nameGoes) << sys::DeleteResultText(r);
    EXPECT_EQ(Attributes(p.link) == INVALID_FILE_ATTRIBUTES, c.nameGoes);
    EXPECT_EQ(Attributes(p.foreign), before);
    EXPECT_EQ(ReadText(p.foreign), "foreign content");
    // the copy step's deletion alike
    if (!c.nameGoes) {
        EXPECT_FALSE(sys::DeleteFileForce(p.link));
        EXPECT_FALSE(sys::MakeReplaceable(p.link));
        EXPECT_EQ(Attributes(p.foreign), before);
    }
    SetFileAttributesA(p.foreign.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_P(HardLink, ReplacingTheNameNeverWritesIntoTheOtherFile) {
    const HardLinkCase& c = GetParam();
    LinkedPair p = MakeLinked("replaced.txt", c.attributes);
    const DWORD before = Attributes(p.foreign);
    const std::string source = FreshFolder("source") + "new.txt";
    ASSERT_TRUE(WriteText(source, "new content"));
    const bool replaced = sys::CopyFileOver(source, p.link);
    EXPECT_EQ(replaced, c.nameGoes);
    EXPECT_EQ(ReadText(p.link), replaced ? "new content" : "foreign content");
    EXPECT_EQ(ReadText(p.foreign), "foreign content");
    EXPECT_EQ(Attributes(p.foreign), before);
    SetFileAttributesA(p.foreign.c_str(), FILE_ATTRIBUTE_NORMAL);
}

INSTANTIATE_TEST_SUITE_P(Foreign, HardLink, ::testing::ValuesIn(kHardLinkCases),
                         [](const ::testing::TestParamInfo<HardLinkCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(HardLink, AFileOfOursAloneStillLosesItsAttributes) {
    const std::string dir = FreshFolder("alone");
    ASSERT_TRUE(WriteText(dir + "ro.txt", "x"));
    ASSERT_TRUE(SetFileAttributesA((dir + "ro.txt").c_str(),
                                   FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(sys::DeleteFileNoFollow(dir + "ro.txt"), sys::DeleteResult::Deleted);
    EXPECT_FALSE(Exists(dir + "ro.txt"));
}

TEST(HardLink, TheDemoStepNeverWritesIntoAnotherName) {
    const std::string app = FreshFolder("demoapp"), prj = FreshFolder("demoprj");
    ASSERT_FALSE(app.empty());
    for (const char* d : {"demo1", "demo2", "demo5"})
        ASSERT_TRUE(CreateDirectoryA((prj + d).c_str(), nullptr));
    ASSERT_TRUE(WriteText(prj + "demo1\\THE LION.MP3", "song"));
    ASSERT_TRUE(WriteText(prj + "demo5\\petshopboys.mp3", "song"));
    ASSERT_TRUE(Copy(Fixture("audio", "audioonly.dll"), app + "audioonly.dll"));
    // demo2's song and demo1's converted song are other names of foreign
    // files; so is a stray project
    const std::string foreign = FreshFolder("demoforeign");
    ASSERT_TRUE(WriteText(foreign + "song.wav", "foreign song"));
    ASSERT_TRUE(WriteText(foreign + "converted.wav", "foreign converted"));
    ASSERT_TRUE(CreateHardLinkA((prj + "demo1\\THE LION.WAV").c_str(),
                                (foreign + "converted.wav").c_str(), nullptr));
    ASSERT_TRUE(WriteText(foreign + "project.qptp", "foreign project"));
    ASSERT_TRUE(SetFileAttributesA((foreign + "project.qptp").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(CreateHardLinkA((prj + "demo2\\THE LION.WAV").c_str(),
                                (foreign + "song.wav").c_str(), nullptr));
    ASSERT_TRUE(CreateHardLinkA((prj + "demo1\\demo2.qptp").c_str(),
                                (foreign + "project.qptp").c_str(), nullptr));
    const DWORD projectAttributes = Attributes(foreign + "project.qptp");
    ASSERT_TRUE(projectAttributes & FILE_ATTRIBUTE_READONLY);

    product::TStatus s = install::PrepareDemoProjects(app, prj, nullptr);
    ASSERT_TRUE(s.Ok()) << product::Describe(s);
    EXPECT_EQ(ReadText(prj + "demo2\\THE LION.WAV"), ReadText(prj + "demo1\\THE LION.WAV"));
    EXPECT_EQ(ReadText(foreign + "song.wav"), "foreign song");
    EXPECT_EQ(ReadText(foreign + "converted.wav"), "foreign converted");
    EXPECT_NE(ReadText(prj + "demo1\\THE LION.WAV"), "foreign converted");
    EXPECT_EQ(ReadText(foreign + "project.qptp"), "foreign project");
    EXPECT_EQ(Attributes(foreign + "project.qptp"), projectAttributes);
    // a read-only name is not deleted: its attributes are the foreign file's
    EXPECT_TRUE(Exists(prj + "demo1\\demo2.qptp"));
    SetFileAttributesA((foreign + "project.qptp").c_str(), FILE_ATTRIBUTE_NORMAL);
}

} // namespace
