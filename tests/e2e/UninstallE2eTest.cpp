// The sample installed through the real wizard and then removed the way a
// user removes it: the "Uninstall" link starts the copy in the application
// folder with "/u" and that folder as working folder; the uninstall command
// of the system's program list starts it from elsewhere. Afterwards nothing
// of ours may be left, and nothing that is not ours may be gone. The repair
// rows before and after an install. (The planted-link case runs in
// UninstallLinksE2eTest.cpp through tests/uninstall/with_links.sh.)
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "InstallE2eSupport.h"
#include "SetupDriver.h"
#include "UninstallE2eSupport.h"

namespace e2e {
namespace {

using inst::Roots;
using uninst::Answer;

// ---------------------------------------------------------------- the link way

TEST(UninstallE2E, LinkWayLeavesNothingOfOurs) {
    Roots r;
    ASSERT_NO_FATAL_FAILURE(uninst::InstallSample());
    ASSERT_EQ(uninst::MissingOfOurs(r), "");

    Process p;
    HWND window = uninst::StartUninstall(p, r.app + "setup.exe", "");
    ASSERT_NE(window, nullptr);
    std::vector<std::string> rows = uninst::ClickUninstall(p, window, Answer::Yes);
    // the rows at the question: the application folder went first, with the
    // running setup.exe's row although it cannot go yet
    EXPECT_TRUE(uninst::HasRow(rows, "File: " + r.app + "\\setup.exe"));
    EXPECT_TRUE(uninst::HasRow(rows, "Directory: " + r.app));

    uninst::ExpectNothingOfOurs(r);
}

TEST(UninstallE2E, ForeignFileKeepsTheDocumentsFolderAlone) {
    Roots r;
    ASSERT_NO_FATAL_FAILURE(uninst::InstallSample());
    ASSERT_TRUE(uninst::WriteText(r.docs + "My mix.wav", "mine"));
    Process p;
    HWND window = uninst::StartUninstall(p, r.app + "setup.exe", "");
    ASSERT_NE(window, nullptr);
    uninst::ClickUninstall(p, window, Answer::Yes);
    EXPECT_EQ(uninst::ReadText(r.docs + "My mix.wav"), "mine");
    EXPECT_EQ(uninst::Entries(r.docs),
              (std::vector<std::string>{"My mix.wav", uninst::kDocsText}));
    EXPECT_TRUE(uninst::WaitGone(r.app, kBatchTimeoutMs));
    EXPECT_FALSE(uninst::PathExists(r.data));
    EXPECT_FALSE(uninst::EntryExists());
}

// No, the Escape key and the close box all answer the projects question
// with No.
class UninstallNoAnswer : public ::testing::TestWithParam<Answer> {};

TEST_P(UninstallNoAnswer, KeepsTheProjects) {
    Roots r;
    ASSERT_NO_FATAL_FAILURE(uninst::InstallSample());
    std::vector<std::string> projects = uninst::Entries(r.docs + "Projects");
    ASSERT_FALSE(projects.empty());
    Process p;
    HWND window = uninst::StartUninstall(p, r.app + "setup.exe", "");
    ASSERT_NE(window, nullptr);
    uninst::ClickUninstall(p, window, GetParam());
    EXPECT_EQ(uninst::Entries(r.docs + "Projects"), projects);
    EXPECT_EQ(uninst::Entries(r.docs), (std::vector<std::string>{"Projects", uninst::kDocsText}));
    EXPECT_TRUE(uninst::WaitGone(r.app, kBatchTimeoutMs));
    EXPECT_FALSE(uninst::PathExists(r.data));
    EXPECT_FALSE(uninst::PathExists(r.group));
}

INSTANTIATE_TEST_SUITE_P(UninstallE2E, UninstallNoAnswer,
                         ::testing::Values(Answer::No, Answer::Escape, Answer::CloseBox),
                         [](const ::testing::TestParamInfo<Answer>& info) {
                             return info.param == Answer::No       ? std::string("No")
                                    : info.param == Answer::Escape ? std::string("Escape")
                                                                   : std::string("CloseBox");
                         });

// ---------------------------------------------------------------- the command way

// Started from another folder by the uninstall command, with a read-only
// setup.exe and a temporary folder whose name has a letter outside ASCII:
// the batch still removes setup.exe and the application folder, and itself.
TEST(UninstallE2E, CommandWayReadOnlySetupAndNonAsciiTemp) {
    Roots r;
    ASSERT_NO_FATAL_FAILURE(uninst::InstallSample());
    ASSERT_TRUE(SetFileAttributesA((r.app + "setup.exe").c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string temp = "C:\\users\\Jos\xE9\\Temp\\";   // ANSI é
    ASSERT_TRUE(MakeDirs(temp));
    uninst::TempFolder useTemp(temp);

    Process p;
    HWND window = uninst::StartUninstall(p, r.app + "setup.exe", "C:\\");
    ASSERT_NE(window, nullptr);
    uninst::ClickUninstall(p, window, Answer::Yes);
    uninst::ExpectNothingOfOurs(r);
    EXPECT_TRUE(uninst::WaitGone(temp + "_del.bat", kBatchTimeoutMs));
    EXPECT_TRUE(uninst::PathExists(temp));
}

// A configuration file that names the Windows folder, a drive root and a
// folder outside the install's own: nothing there goes, the rows say so,
// and the rest of the uninstall goes on.
TEST(UninstallE2E, ConfigurationNamingForeignFoldersRemovesNothingThere) {
    Roots r;
    ASSERT_NO_FATAL_FAILURE(uninst::InstallSample());
    const std::string windows = uninst::WindowsFolder() + "\\";
    ASSERT_TRUE(uninst::WriteText("C:\\outside\\keep.txt", "keep"));
    ASSERT_TRUE(uninst::WriteText("C:\\rootfile.txt", "keep"));
    const std::string cfg = r.data + "Norvex2.cfg";
    ASSERT_TRUE(WritePrivateProfileStringA("Locations", "cache", windows.c_str(), cfg.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Locations", "temp", "C:\\", cfg.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Locations", "lib", "C:\\outside\\", cfg.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Locations", "bbo", "C:\\rootfile.txt", cfg.c_str()));
    const std::vector<std::string> windowsBefore = uninst::Entries(windows);

    Process p;
    HWND window = uninst::StartUninstall(p, r.app + "setup.exe", "");
    ASSERT_NE(window, nullptr);
    std::vector<std::string> rows = uninst::ClickUninstall(p, window, Answer::Yes);
    for (const std::string& kept : {"Kept: " + windows, std::string("Kept: C:\\"),
                                    std::string("Kept: C:\\outside\\")})
        EXPECT_TRUE(uninst::HasRow(rows, kept)) << kept;

    EXPECT_EQ(uninst::ReadText("C:\\outside\\keep.txt"), "keep");
    EXPECT_EQ(uninst::ReadText("C:\\rootfile.txt"), "keep");
    EXPECT_EQ(uninst::Entries(windows), windowsBefore);
    // the rest went: the cache and library folders the configuration no
    // longer names stay in the documents folder, and keep it
    EXPECT_FALSE(uninst::EntryExists());
    EXPECT_TRUE(uninst::WaitGone(r.app, kBatchTimeoutMs));
    EXPECT_FALSE(uninst::PathExists(r.data));
    EXPECT_FALSE(uninst::PathExists(r.docs + "Projects"));
    EXPECT_FALSE(uninst::PathExists(r.group));
}

// ---------------------------------------------------------------- repair

TEST(RepairE2E, RowsBeforeAndAfterAnInstallWithAMissingComponent) {
    Roots r;
    // without an installation: the volume answers, the folders do not exist,
    // no component loads
    std::vector<std::string> rows = uninst::RepairRows(1);
    std::vector<std::string> want = {
        "Check filesystem type - ntfs ?|OK", "set access rights for " + r.data + "|FAIL",
        "Check filesystem type - ntfs ?|OK", "set access rights for " + r.docs + "|FAIL",
        "Register audio encoder|FAIL", "Register audio type converter|FAIL",
        "Register Norvex plugin|FAIL", "Register Norvex plugin|FAIL", "Register L3codec|FAIL",
        "Register QPT2ShellExtension|FAIL"};
    EXPECT_EQ(rows, want);

    ASSERT_NO_FATAL_FAILURE(uninst::InstallSample());
    ASSERT_TRUE(SetFileAttributesA((r.app + "lame.ax").c_str(), FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(DeleteFileA((r.app + "lame.ax").c_str()));
    uninst::DeleteComponentKeys();
    // two runs in a row: the list holds the rows of the second one only
    rows = uninst::RepairRows(2);
    want = {"Check filesystem type - ntfs ?|OK", "set access rights for " + r.data + "|OK",
            "Check filesystem type - ntfs ?|OK", "set access rights for " + r.docs + "|OK",
            "Register audio encoder|FAIL", "Register audio type converter|OK",
            "Register Norvex plugin|OK", "Register Norvex plugin|OK", "Register L3codec|OK",
            "Register QPT2ShellExtension|OK"};
    EXPECT_EQ(rows, want);
    // what the rows say happened: five components registered again
    EXPECT_EQ(uninst::ComponentKeysPresent(), 5);
}

} // namespace
} // namespace e2e
