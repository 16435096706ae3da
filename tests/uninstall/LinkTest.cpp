// Removal never goes through a link: run by with_links.sh, which plants unix
// symbolic links (seen by Wine as folder reparse points and as plain files)
// to folders and a file under C:\outside, and checks afterwards from the
// Linux side that all of them are still there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TreeFixture.h"
#include "system/FileOps.h"
#include "uninstall/RemoveTree.h"

namespace {

using fixture::Contains;
using fixture::Exists;
using fixture::ReadText;

void ExpectOutsideWhole() {
    EXPECT_EQ(ReadText("C:\\outside\\full\\one.txt"), "one\n");
    EXPECT_EQ(ReadText("C:\\outside\\full\\deep\\two.txt"), "two\n");
    EXPECT_EQ(ReadText("C:\\outside\\file.txt"), "file\n");
    EXPECT_TRUE(Exists("C:\\outside\\empty"));
}

std::vector<std::string> RowsOf(const std::string& dir) {
    std::vector<std::string> rows;
    uninstall::RemoveTree(dir, [&](const std::string& r) { rows.push_back(r); });
    return rows;
}

TEST(Links, PlantedAsExpected) {
    // the fixture itself: a folder link shows as a folder reparse point
    DWORD a = GetFileAttributesA("C:\\linktree\\dirlink");
    ASSERT_NE(a, INVALID_FILE_ATTRIBUTES) << "run this program through with_links.sh";
    EXPECT_EQ(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT),
              DWORD(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    EXPECT_EQ(ReadText("C:\\linktree\\filelink.txt"), "file\n");
    EXPECT_EQ(sys::OpenEntry("C:\\linktree\\dirlink", false).Kind, sys::EntryKind::Elsewhere);
    EXPECT_EQ(sys::OpenEntry("C:\\linktree\\filelink.txt", false).Kind,
              sys::EntryKind::Elsewhere);
    EXPECT_EQ(sys::OpenEntry("C:\\linktree\\plain.txt", false).Kind, sys::EntryKind::Own);
}

TEST(Links, TreeWithLinksLosesOnlyItsOwnEntries) {
    auto rows = RowsOf("C:\\linktree");
    EXPECT_FALSE(Exists("C:\\linktree\\plain.txt"));
    EXPECT_FALSE(Exists("C:\\linktree\\sub\\inner.txt"));
    // a link is one entry with its row; nothing below it is listed
    for (const char* row : {"File: C:\\linktree\\plain.txt", "Directory: C:\\linktree\\dirlink",
                            "Directory: C:\\linktree\\emptylink",
                            "File: C:\\linktree\\filelink.txt",
                            "Directory: C:\\linktree\\sub\\deeplink",
                            "Directory: C:\\linktree"})
        EXPECT_TRUE(Contains(rows, row)) << row;
    for (const auto& r : rows)
        EXPECT_EQ(r.find("one.txt"), std::string::npos) << r;
    ExpectOutsideWhole();
}

TEST(Links, LinkNamedAsTheTreeIsNotFollowed) {
    EXPECT_EQ(RowsOf("C:\\toplink"), std::vector<std::string>{"Directory: C:\\toplink"});
    EXPECT_EQ(RowsOf("C:\\ProgramData\\Norvex2\\planted\\"),
              std::vector<std::string>{"Directory: C:\\ProgramData\\Norvex2\\planted\\"});
    ExpectOutsideWhole();
}

TEST(Links, OwnFolderWithPlantedLinks) {
    ASSERT_TRUE(fixture::MakeFile("C:\\ProgramData\\Norvex2\\Norvex2.cfg", "[Locations]\r\n"));
    auto rows = RowsOf("C:\\ProgramData\\Norvex2");
    EXPECT_FALSE(Exists("C:\\ProgramData\\Norvex2\\Norvex2.cfg"));
    EXPECT_TRUE(Contains(rows, "Directory: C:\\ProgramData\\Norvex2\\planted"));
    EXPECT_TRUE(Contains(rows, "File: C:\\ProgramData\\Norvex2\\plantedfile.txt"));
    ExpectOutsideWhole();
}

TEST(Links, SingleDeletionsKeepLinkTargets) {
    EXPECT_EQ(sys::DeleteFileNoFollow("C:\\linktree\\filelink.txt"), sys::DeleteResult::Kept);
    EXPECT_EQ(sys::RemoveDirectoryNoFollow("C:\\linktree\\emptylink"), sys::DeleteResult::Kept);
    EXPECT_EQ(sys::RemoveDirectoryNoFollow("C:\\linktree\\dirlink\\"), sys::DeleteResult::Kept);
    EXPECT_EQ(sys::DeleteFileNoFollow("C:\\linktree\\dirlink\\one.txt"), sys::DeleteResult::Kept);
    ExpectOutsideWhole();
}

} // namespace
