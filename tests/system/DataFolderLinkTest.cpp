// Shared data folders that are links, as Wine can show them: unix symbolic
// links planted from Linux by tests/uninstall/with_links.sh (C:\toplink and
// C:\linktree\dirlink lead to C:\outside\full, C:\linktree\filelink.txt to
// C:\outside\file.txt). Nothing is written through them; the script checks
// afterwards, from Linux, that every target kept its files, unix mode and
// stored access list.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>

#include "SystemTestSupport.h"
#include "install/DirectoryTree.h"
#include "system/Files.h"
#include "system/NtfsHelp.h"
#include "system/OwnFolder.h"

using namespace testsupport;

namespace {

std::set<std::string> Names(const std::string& dir) {
    std::set<std::string> names;
    WIN32_FIND_DATAA f;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &f);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do
        if (std::string(f.cFileName) != "." && std::string(f.cFileName) != "..")
            names.insert(f.cFileName);
    while (FindNextFileA(h, &f));
    FindClose(h);
    return names;
}

const std::set<std::string> kTargetNames{"deep", "one.txt"};

void Planted() {
    ASSERT_NE(GetFileAttributesA("C:\\toplink"), INVALID_FILE_ATTRIBUTES)
        << "run this program through tests/uninstall/with_links.sh";
}

TEST(DataFolderLinks, ALinkIsNoFolderOfItsOwn) {
    ASSERT_NO_FATAL_FAILURE(Planted());
    for (const char* link : {"C:\\toplink\\", "C:\\toplink", "C:\\linktree\\dirlink\\",
                             "C:\\linktree\\dirlink\\deep\\", "C:\\linktree\\sub\\deeplink"}) {
        sys::TOwnFolder f = sys::TOwnFolder::Open(link);
        EXPECT_FALSE(f.Ok()) << link;
        EXPECT_TRUE(f.Check() == sys::FolderCheck::Link || f.Check() == sys::FolderCheck::Elsewhere)
            << link << ": " << f.Cause();
        EXPECT_EQ(f.Handle(), INVALID_HANDLE_VALUE);
    }
    EXPECT_TRUE(sys::TOwnFolder::Open("C:\\linktree\\sub\\").Ok());
}

TEST(DataFolderLinks, NoAccessRuleThroughALink) {
    ASSERT_NO_FATAL_FAILURE(Planted());
    TNTFSHelp ntfs;
    ASSERT_TRUE(ntfs.IsNTFS("C:\\toplink\\"));
    EXPECT_FALSE(ntfs.SetAccessRights("C:\\toplink\\"));
    EXPECT_FALSE(ntfs.SetAccessRights("C:\\linktree\\dirlink\\deep\\"));
    EXPECT_EQ(Names("C:\\outside\\full"), kTargetNames);
}

struct TreeCase {
    const char* name;
    const char* docs;
    const char* data;
    product::Code code;
};

// The tree stops at the linked folder with that folder's own code, before
// anything is made inside it.
TEST(DataFolderLinks, TheTreeRefusesALinkedDataFolder) {
    ASSERT_NO_FATAL_FAILURE(Planted());
    const std::string root = FreshFolder("linkedtree");
    ASSERT_FALSE(root.empty());
    const TreeCase cases[] = {
        {"Documents", "C:\\toplink\\", "data\\", product::Code::TreeDocsDir},
        {"ApplicationData", "docs\\", "C:\\linktree\\dirlink\\", product::Code::TreeAppDataDir},
        {"BelowALink", "C:\\linktree\\dirlink\\deep\\", "data\\", product::Code::TreeDocsDir},
    };
    for (const TreeCase& c : cases) {
        install::TInstallDirs d;
        auto at = [&](const char* p) { return p[1] == ':' ? std::string(p) : root + c.name + p; };
        d.AppDir = root + c.name + "app\\";
        d.DocsDir = at(c.docs);
        d.AppDataDir = at(c.data);
        d.ProjectsDir = d.DocsDir + "Projects\\";
        d.LibraryDir = d.DocsDir + "Library\\";
        install::TDataFolders held;
        product::TStatus st = install::CreateDirectoryTree(d, held);
        EXPECT_EQ(st.code, c.code) << c.name << ": " << product::Describe(st);
        EXPECT_NE(st.detail.find("refused"), std::string::npos) << st.detail;
    }
    EXPECT_EQ(Names("C:\\outside\\full"), kTargetNames);
    EXPECT_EQ(Names("C:\\outside\\full\\deep"), std::set<std::string>{"two.txt"});
}

TEST(DataFolderLinks, AFileLinkIsReplacedAsANameAndNeverDeletedThrough) {
    ASSERT_NO_FATAL_FAILURE(Planted());
    // the copy step's deletion keeps what a link leads to
    EXPECT_FALSE(sys::DeleteFileForce("C:\\linktree\\filelink.txt"));
    EXPECT_EQ(ReadText("C:\\outside\\file.txt"), "file\n");
    // a copy over it replaces the name, not the file it leads to
    const std::string source = FreshFolder("linksource") + "new.txt";
    ASSERT_TRUE(WriteText(source, "new"));
    EXPECT_TRUE(sys::CopyFileOver(source, "C:\\linktree\\filelink.txt"));
    EXPECT_EQ(ReadText("C:\\linktree\\filelink.txt"), "new");
    EXPECT_EQ(ReadText("C:\\outside\\file.txt"), "file\n");
}

} // namespace
