// RemoveTree over a fixture tree in the test's prefix: the rows it writes,
// what goes (read-only and hidden files too) and what stays (a file with the
// system attribute, and the folders above it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TreeFixture.h"
#include "system/FileOps.h"
#include "uninstall/RemoveTree.h"

namespace {

using fixture::Contains;
using fixture::Exists;
using fixture::IndexOf;

// Every test here builds under this root. Per TreeFixture.h each test runs on a fresh prefix copy,
// so MakeTree can lay the tree out again without clearing anything first.
const std::string kRoot = "C:\\rt\\tree";

// Lays out five files at three depths plus an empty folder, mixing read-only and hidden attributes
// so the removal must cope with both. An ASSERT inside this void helper only leaves MakeTree, so
// the calling test still runs on if a file could not be made.
void MakeTree() {
    ASSERT_TRUE(fixture::MakeFile(kRoot + "\\plain.txt"));
    ASSERT_TRUE(fixture::MakeFile(kRoot + "\\readonly.txt", "r", FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(fixture::MakeFile(kRoot + "\\hidden.txt", "h", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(fixture::MakeFile(kRoot + "\\sub\\inner.txt"));
    ASSERT_TRUE(fixture::MakeFile(kRoot + "\\sub\\deeper\\deep.txt", "d",
                                  FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(fixture::MakeDirs(kRoot + "\\empty"));
}

// Collects the rows RemoveTree hands to its callback, in call order, so tests can check both which
// rows came and their order.
std::vector<std::string> RowsOf(const std::string& dir) {
    std::vector<std::string> rows;
    uninstall::RemoveTree(dir, [&](const std::string& r) { rows.push_back(r); });
    return rows;
}

// Nine rows are expected: five files and four folders (deeper, sub, empty and the root). Only
// containment and parent-after-child order are checked, not the order among siblings.
TEST(RemoveTree, RemovesEverythingDepthFirstWithARowEach) {
    MakeTree();
    auto rows = RowsOf(kRoot);
    const std::vector<std::string> expected = {
        "File: C:\\rt\\tree\\plain.txt",        "File: C:\\rt\\tree\\readonly.txt",
        "File: C:\\rt\\tree\\hidden.txt",       "File: C:\\rt\\tree\\sub\\inner.txt",
        "File: C:\\rt\\tree\\sub\\deeper\\deep.txt", "Directory: C:\\rt\\tree\\sub\\deeper",
        "Directory: C:\\rt\\tree\\sub",         "Directory: C:\\rt\\tree\\empty",
        "Directory: C:\\rt\\tree",
    };
    // The sizes must be equal and every expected row present, so an extra or duplicated row would
    // leave one out and fail.
    EXPECT_EQ(rows.size(), expected.size());
    for (const auto& e : expected)
        EXPECT_TRUE(Contains(rows, e)) << e;
    // depth first: a folder's row comes after the rows of its content
    EXPECT_LT(IndexOf(rows, "File: C:\\rt\\tree\\sub\\deeper\\deep.txt"),
              IndexOf(rows, "Directory: C:\\rt\\tree\\sub\\deeper"));
    EXPECT_LT(IndexOf(rows, "Directory: C:\\rt\\tree\\sub\\deeper"),
              IndexOf(rows, "Directory: C:\\rt\\tree\\sub"));
    // The root folder is reported last, after every row below it.
    EXPECT_EQ(rows.back(), "Directory: C:\\rt\\tree");
    EXPECT_FALSE(Exists(kRoot));
    // Removal stops at the folder it was given and does not climb to remove an emptied parent.
    EXPECT_TRUE(Exists("C:\\rt"));   // the parent is not touched
}

// A file with the system attribute is neither deleted nor given a row. Its folder sub can then not
// be emptied and stays. Yet the Directory row for sub is still written, so rows mark attempts
// rather than successes.
TEST(RemoveTree, SystemFileStaysUnlistedAndKeepsItsFolders) {
    MakeTree();
    ASSERT_TRUE(fixture::MakeFile(kRoot + "\\sub\\system.dat", "s", FILE_ATTRIBUTE_SYSTEM));
    auto rows = RowsOf(kRoot);
    for (const auto& r : rows)
        EXPECT_EQ(r.find("system.dat"), std::string::npos) << r;
    // The unchanged content "s" shows the file was left alone, not rewritten.
    EXPECT_EQ(fixture::ReadText(kRoot + "\\sub\\system.dat"), "s");
    EXPECT_FALSE(Exists(kRoot + "\\sub\\inner.txt"));
    EXPECT_FALSE(Exists(kRoot + "\\readonly.txt"));
    EXPECT_FALSE(Exists(kRoot + "\\hidden.txt"));
    // its folders stay, yet their rows are written
    EXPECT_TRUE(Exists(kRoot + "\\sub"));
    // This row is written even though the folder survives, as the Exists check above shows.
    EXPECT_TRUE(Contains(rows, "Directory: C:\\rt\\tree\\sub"));
    EXPECT_EQ(rows.back(), "Directory: C:\\rt\\tree");
}

// A trailing backslash on the given path is kept, and each name is appended with another one. For
// example, "C:\rt\tree\" + "\" + "a.txt" gives "C:\rt\tree\\a.txt". Deeper levels start from a
// path without the trailing backslash, so "sub\b.txt" keeps a single one. Only the root row shows
// the path exactly as given.
TEST(RemoveTree, TrailingBackslashDoublesItInTheRows) {
    ASSERT_TRUE(fixture::MakeFile(kRoot + "\\a.txt"));
    ASSERT_TRUE(fixture::MakeFile(kRoot + "\\sub\\b.txt"));
    auto rows = RowsOf(kRoot + "\\");
    const std::vector<std::string> expected = {
        "File: C:\\rt\\tree\\\\a.txt", "File: C:\\rt\\tree\\\\sub\\b.txt",
        "Directory: C:\\rt\\tree\\\\sub", "Directory: C:\\rt\\tree\\"};
    EXPECT_EQ(rows.size(), expected.size());
    for (const auto& e : expected)
        EXPECT_TRUE(Contains(rows, e)) << e;
    EXPECT_EQ(rows.back(), "Directory: C:\\rt\\tree\\");
    // The doubled separator does not stop the removal: the whole tree still goes.
    EXPECT_FALSE(Exists(kRoot));
}

// The file is opened with FILE_SHARE_READ but without FILE_SHARE_DELETE, so its deletion fails
// while the handle is open. Its folder sub then stays non-empty, while unrelated files like
// plain.txt still go.
TEST(RemoveTree, FileInUseStaysAndSoDoesItsFolder) {
    MakeTree();
    HANDLE held = CreateFileA((kRoot + "\\sub\\inner.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    auto rows = RowsOf(kRoot);
    // The handle is closed only after RemoveTree returns, so the file is held for the whole run.
    CloseHandle(held);
    // Like the system-file case, the row is written even though the deletion failed.
    EXPECT_TRUE(Contains(rows, "File: C:\\rt\\tree\\sub\\inner.txt"));   // written all the same
    EXPECT_TRUE(Exists(kRoot + "\\sub\\inner.txt"));
    EXPECT_FALSE(Exists(kRoot + "\\plain.txt"));
    EXPECT_TRUE(Exists(kRoot + "\\sub"));
}

// A folder that does not exist yields just its own Directory row and no error rows.
TEST(RemoveTree, MissingFolderWritesItsRowOnly) {
    auto rows = RowsOf("C:\\rt\\no such folder");
    EXPECT_EQ(rows, std::vector<std::string>{"Directory: C:\\rt\\no such folder"});
}

// A path naming a file is treated as a folder. It gets a Directory row but the file is not
// deleted, and its content "keep" survives.
TEST(RemoveTree, AFileNamedAsTheFolderIsNotDeleted) {
    ASSERT_TRUE(fixture::MakeFile("C:\\rt\\file.txt", "keep"));
    auto rows = RowsOf("C:\\rt\\file.txt");
    EXPECT_EQ(rows, std::vector<std::string>{"Directory: C:\\rt\\file.txt"});
    EXPECT_EQ(fixture::ReadText("C:\\rt\\file.txt"), "keep");
}

// ---------------------------------------------------------------- file helpers

TEST(FileOps, DeleteFileNoFollowClearsAttributesAndLeavesFolders) {
    // The file is read-only and hidden, yet it is reported Deleted. A second call on the
    // now-absent path gives Missing rather than Failed. A folder passed to the file helper gives
    // Failed and is left in place.
    ASSERT_TRUE(fixture::MakeFile("C:\\rt\\ro.txt", "r", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(sys::DeleteFileNoFollow("C:\\rt\\ro.txt"), sys::DeleteResult::Deleted);
    EXPECT_FALSE(Exists("C:\\rt\\ro.txt"));
    EXPECT_EQ(sys::DeleteFileNoFollow("C:\\rt\\ro.txt"), sys::DeleteResult::Missing);
    ASSERT_TRUE(fixture::MakeDirs("C:\\rt\\folder"));
    EXPECT_EQ(sys::DeleteFileNoFollow("C:\\rt\\folder"), sys::DeleteResult::Failed);
    EXPECT_TRUE(Exists("C:\\rt\\folder"));
}

// Removal succeeds only on an empty folder. A trailing backslash is accepted, and a file path
// gives Failed without touching the file.
TEST(FileOps, RemoveDirectoryNoFollowOnlyWhenEmpty) {
    ASSERT_TRUE(fixture::MakeFile("C:\\rt\\full\\a.txt"));
    EXPECT_EQ(sys::RemoveDirectoryNoFollow("C:\\rt\\full"), sys::DeleteResult::Failed);
    EXPECT_TRUE(Exists("C:\\rt\\full\\a.txt"));
    ASSERT_TRUE(fixture::MakeDirs("C:\\rt\\empty"));
    EXPECT_EQ(sys::RemoveDirectoryNoFollow("C:\\rt\\empty\\"), sys::DeleteResult::Deleted);
    EXPECT_FALSE(Exists("C:\\rt\\empty"));
    EXPECT_EQ(sys::RemoveDirectoryNoFollow("C:\\rt\\full\\a.txt"), sys::DeleteResult::Failed);
    EXPECT_TRUE(Exists("C:\\rt\\full\\a.txt"));
}

TEST(FileOps, ShortNameIsNotTheNamedPath) {
    // a path that reaches a file by another spelling than its own is kept:
    // the deletion only trusts a path that is exactly where it leads
    ASSERT_TRUE(fixture::MakeFile("C:\\rt\\Long Folder Name\\a.txt", "keep"));
    // GetShortPathNameA yields the short spelling of the same file. ASSERT_STRNE makes sure the
    // prefix really produced a different string; otherwise the Kept check below would prove
    // nothing.
    char shortForm[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameA("C:\\rt\\Long Folder Name\\a.txt", shortForm, MAX_PATH), 0u);
    ASSERT_STRNE(shortForm, "C:\\rt\\Long Folder Name\\a.txt");
    // The short spelling leads to the file but is not its own path, so the helper reports Kept,
    // not Failed, and the content stays.
    EXPECT_EQ(sys::DeleteFileNoFollow(shortForm), sys::DeleteResult::Kept);
    EXPECT_EQ(fixture::ReadText("C:\\rt\\Long Folder Name\\a.txt"), "keep");
    // letter case and doubled backslashes are the same path
    EXPECT_EQ(sys::DeleteFileNoFollow("c:\\RT\\long folder name\\\\A.TXT"),
              sys::DeleteResult::Deleted);
}

} // namespace
