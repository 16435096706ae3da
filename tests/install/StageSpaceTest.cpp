// The room checks behind the log's note on a failed payload step: what a
// zip writes when unzipped (from its central directory), and the note that
// appears only when the volume has less room than needed.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "../archive/ArchiveTestUtil.h"
#include "install/StageSpace.h"

namespace {

TEST(StageSpace, ZipContentBytesAddsTheMembersSizes) {
    testutil::TempDir tmp;
    // compressible and incompressible members, one with a comment-free
    // folder name, under the zip password as the payloads have it
    testutil::MakeZip(tmp / "a.zip",
                      {{"one.txt", std::string(300000, 'a')},
                       {"dir/two.bin", testutil::Noise(12345, 1)},
                       {"empty", ""}},
                      "secret");
    EXPECT_EQ(install::ZipContentBytes(tmp / "a.zip"), 300000u + 12345u);
    EXPECT_EQ(install::FileBytes(tmp / "a.zip"), testutil::ReadFile(tmp / "a.zip").size());
}

TEST(StageSpace, ZipContentBytesIsZeroForWhatIsNoZip) {
    testutil::TempDir tmp;
    testutil::WriteFile(tmp / "noise", testutil::Noise(70000, 2));
    testutil::WriteFile(tmp / "short", "PK");
    std::string cut = [&] {
        testutil::MakeZip(tmp / "b.zip", {{"x", "content"}}, "");
        std::string z = testutil::ReadFile(tmp / "b.zip");
        return z.substr(0, z.size() - 30);   // the directory's end cut off
    }();
    testutil::WriteFile(tmp / "cut", cut);
    for (const char* name : {"noise", "short", "cut", "missing"})
        EXPECT_EQ(install::ZipContentBytes(tmp / name), 0u) << name;
}

TEST(StageSpace, NoteOnlyWhenTheVolumeHasLessRoom) {
    testutil::TempDir tmp;
    EXPECT_EQ(install::SpaceNote(tmp.path(), 1), "");
    std::string note = install::SpaceNote(tmp.path(), ~0ull);
    EXPECT_NE(note.find("bytes free in " + tmp.path()), std::string::npos) << note;
    EXPECT_NE(note.find("error 112"), std::string::npos) << note;
}

} // namespace
