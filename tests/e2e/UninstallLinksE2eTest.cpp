// The uninstall of the installed sample with symbolic links planted in the
// application-data folder, pointing at a folder and a file outside: run by
// tests/uninstall/with_links.sh, which plants them before the program starts
// and checks their targets from the Linux side after it ends.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "UninstallE2eSupport.h"

namespace e2e {
namespace {

TEST(UninstallLinksE2E, PlantedLinksAreNotFollowed) {
    inst::Roots r;
    ASSERT_NE(GetFileAttributesA((r.data + "planted").c_str()), INVALID_FILE_ATTRIBUTES)
        << "run this program through tests/uninstall/with_links.sh";
    ASSERT_NO_FATAL_FAILURE(uninst::InstallSample());
    Process p;
    HWND window = uninst::StartUninstall(p, r.app + "setup.exe", "");
    ASSERT_NE(window, nullptr);
    uninst::ClickUninstall(p, window, uninst::Answer::Yes);

    EXPECT_EQ(uninst::ReadText("C:\\outside\\full\\one.txt"), "one\n");
    EXPECT_EQ(uninst::ReadText("C:\\outside\\full\\deep\\two.txt"), "two\n");
    EXPECT_EQ(uninst::ReadText("C:\\outside\\file.txt"), "file\n");
    // the links themselves stay (Wine cannot remove one without reaching
    // its target), and with them the folder; everything else of ours goes
    EXPECT_EQ(uninst::Entries(r.data), (std::vector<std::string>{"planted", "plantedfile.txt"}));
    EXPECT_TRUE(uninst::WaitGone(r.app, kBatchTimeoutMs));
    EXPECT_FALSE(uninst::EntryExists());
    EXPECT_EQ(uninst::Entries(r.docs), std::vector<std::string>{uninst::kDocsText});
    EXPECT_FALSE(uninst::PathExists(r.group));
}

// Links planted beforehand under the names the elevated program once wrote
// in the user's temporary folder ("_del.bat", the run's log): an install and
// an uninstall with that folder as TEMP write through neither (their targets
// are checked here and by the script), and the self-removal still works.
TEST(UninstallLinksE2E, LinksInTheTemporaryFolderAreNotWrittenThrough) {
    inst::Roots r;
    ASSERT_NE(GetFileAttributesA("C:\\linktemp\\_del.bat"), INVALID_FILE_ATTRIBUTES)
        << "run this program through tests/uninstall/with_links.sh";
    uninst::TempFolder useTemp("C:\\linktemp\\");
    ASSERT_NO_FATAL_FAILURE(uninst::InstallSample());
    Process p;
    HWND window = uninst::StartUninstall(p, r.app + "setup.exe", "");
    ASSERT_NE(window, nullptr);
    uninst::ClickUninstall(p, window, uninst::Answer::Yes);
    EXPECT_TRUE(uninst::WaitGone(r.app + "setup.exe", kBatchTimeoutMs));
    EXPECT_TRUE(WaitUntil([] { return uninst::BatchFolders().empty(); }, kBatchTimeoutMs, 100));
    EXPECT_EQ(uninst::ReadText("C:\\outside\\victim-bat.txt"), "victim\n");
    EXPECT_EQ(uninst::ReadText("C:\\outside\\victim-log.txt"), "victim\n");
    EXPECT_EQ(uninst::Entries("C:\\linktemp\\"),
              (std::vector<std::string>{"Corvana II Setup.log", "_del.bat"}));
}

} // namespace
} // namespace e2e
