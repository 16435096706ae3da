// The self-removal batch file as written: in a fresh folder of its own that
// only administrators may write, never under a fixed name in the temporary
// folder; only for the installed setup.exe; in the OEM code page.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <string>

#include "BatchExpected.h"
#include "TreeFixture.h"
#include "system/PrivateFolder.h"
#include "system/RunLog.h"
#include "uninstall/SelfRemoval.h"

namespace {

const char kWork[] = "C:\\sr\\work\\";
const char kSystem[] = "C:\\sr\\system\\";

uninstall::SelfRemovalRequest Request(const std::string& app) {
    uninstall::SelfRemovalRequest r;
    r.ExePath = app + "setup.exe";
    r.InstallLocation = app;
    r.SystemDir = kSystem;
    r.WorkRoot = kWork;
    return r;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// The batch's folder: the work root + "Corvana II Setup " + 16 hex digits.
std::string FolderOf(const std::string& batchPath) {
    return batchPath.substr(0, batchPath.size() - std::string("\\_del.bat").size());
}

class BatchFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fixture::MakeDirs(kWork));
        ASSERT_TRUE(fixture::MakeDirs(kSystem));
    }
};

TEST_F(BatchFile, CodePagesOfThePrefix) {
    // the cases below assume the code pages of a Western prefix
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 437u);
}

TEST_F(BatchFile, AnsiToOemIsExactOrFails) {
    std::string oem;
    ASSERT_TRUE(uninstall::AnsiToOem("C:\\Jos\xE9\\Temp\\", oem));   // é: 0xE9 ANSI, 0x82 OEM
    EXPECT_EQ(oem, "C:\\Jos\x82\\Temp\\");
    EXPECT_FALSE(uninstall::AnsiToOem("C:\\\x80uro\\", oem));   // no euro sign in OEM 437
    EXPECT_FALSE(uninstall::AnsiToOem("C:\\\xD5\\", oem));   // Õ: no OEM 437 form, no best fit
}

TEST_F(BatchFile, WrittenWholeIntoAFreshFolderOfItsOwn) {
    auto r = uninstall::ScheduleSelfRemoval(Request("C:\\sr\\Corvana II\\"), false);
    ASSERT_EQ(r.Status, uninstall::SelfRemovalStatus::Written)
        << uninstall::SelfRemovalStatusText(r.Status);
    const std::string folder = FolderOf(r.BatchPath);
    const std::string prefix = std::string(kWork) + "Corvana II Setup ";
    ASSERT_EQ(folder.compare(0, prefix.size(), prefix), 0) << r.BatchPath;
    EXPECT_EQ(folder.size(), prefix.size() + 16) << r.BatchPath;
    EXPECT_EQ(folder.find_first_not_of("0123456789abcdef", prefix.size()), std::string::npos);
    EXPECT_EQ(fixture::ReadText(r.BatchPath),
              Expected(Quote("C:\\sr\\Corvana II\\setup.exe"), Quote("C:\\sr\\Corvana II"),
                       Quote(r.BatchPath), Quote(folder),
                       Quote(std::string(kSystem) + "ping.exe")));
    EXPECT_EQ(r.CommandLine, uninstall::SelfRemovalCommandLine(
                                 std::string(kSystem) + "cmd.exe", r.BatchPath));
    // nothing in the work root but the folder
    EXPECT_EQ(fixture::Entries(kWork).size(), 1u);
}

TEST_F(BatchFile, EveryRunGetsAFolderNoOneCouldPrepare) {
    // whatever lies in the work root (an older batch folder, a planted
    // one) is never used: each run makes a new one
    auto a = uninstall::ScheduleSelfRemoval(Request("C:\\sr\\app\\"), false);
    auto b = uninstall::ScheduleSelfRemoval(Request("C:\\sr\\app\\"), false);
    ASSERT_EQ(a.Status, uninstall::SelfRemovalStatus::Written);
    ASSERT_EQ(b.Status, uninstall::SelfRemovalStatus::Written);
    EXPECT_NE(FolderOf(a.BatchPath), FolderOf(b.BatchPath));
    EXPECT_EQ(fixture::ReadText(a.BatchPath), a.Text);
    EXPECT_EQ(fixture::ReadText(b.BatchPath), b.Text);
}

TEST_F(BatchFile, TheFoldersAccessListIsForAdministratorsOnly) {
    // what the folder is created with: protected (nothing inherited from the
    // parent), SYSTEM and Administrators full control, nobody else. (Wine
    // keeps access lists as unix modes, so the list is looked at as built.)
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(
        sys::kAdminOnlySddl, SDDL_REVISION_1, &sd, nullptr));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(sd, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted));
    ASSERT_TRUE(present && dacl);
    ASSERT_EQ(dacl->AceCount, 2);
    const WELL_KNOWN_SID_TYPE want[2] = {WinLocalSystemSid, WinBuiltinAdministratorsSid};
    for (int i = 0; i < 2; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
        EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(ace->Mask, (DWORD)FILE_ALL_ACCESS);
        EXPECT_EQ(ace->Header.AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
        EXPECT_TRUE(IsWellKnownSid(&ace->SidStart, want[i])) << i;
    }
    LocalFree(sd);
    // and a folder made so exists, empty, under a fresh name
    std::string made = sys::CreateAdminOnlyFolder(kWork, "x ");
    ASSERT_FALSE(made.empty());
    EXPECT_TRUE(fixture::Exists(made));
    EXPECT_TRUE(fixture::Entries(made).empty());
}

TEST_F(BatchFile, NoBatchUnlessTheRunningFileIsTheInstalledSetup) {
    struct Case {
        const char* label;
        const char* exe;
        const char* location;
        bool installed;
    } cases[] = {
        {"installed", "C:\\sr\\app\\setup.exe", "C:\\sr\\app\\", true},
        {"letter case", "C:\\SR\\App\\SETUP.EXE", "c:\\sr\\app\\", true},
        {"location without backslash", "C:\\sr\\app\\setup.exe", "C:\\sr\\app", true},
        {"another name", "C:\\sr\\app\\setup (1).exe", "C:\\sr\\app\\", false},
        {"download folder", "C:\\users\\me\\Downloads\\setup.exe", "C:\\sr\\app\\", false},
        {"no location", "C:\\sr\\app\\setup.exe", "", false},
        {"subfolder", "C:\\sr\\app\\x\\setup.exe", "C:\\sr\\app\\", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(uninstall::IsInstalledSetup(c.exe, c.location), c.installed);
        uninstall::SelfRemovalRequest rq = Request("C:\\sr\\app\\");
        rq.ExePath = c.exe;
        rq.InstallLocation = c.location;
        auto r = uninstall::ScheduleSelfRemoval(rq, false);
        EXPECT_EQ(r.Status, c.installed ? uninstall::SelfRemovalStatus::Written
                                        : uninstall::SelfRemovalStatus::NotInstalled);
        if (!c.installed) {
            EXPECT_TRUE(r.BatchPath.empty());
        }
    }
    // only the installed cases left a folder each
    EXPECT_EQ(fixture::Entries(kWork).size(), 3u);
}

TEST_F(BatchFile, NonAsciiFoldersAreWrittenInOem) {
    const std::string app = "C:\\sr\\Caf\xE9 app\\";   // ANSI é
    auto r = uninstall::ScheduleSelfRemoval(Request(app), false);
    ASSERT_EQ(r.Status, uninstall::SelfRemovalStatus::Written);
    EXPECT_NE(r.Text.find("\"C:\\sr\\Caf\x82 app\\setup.exe\""), std::string::npos) << r.Text;
    EXPECT_NE(r.Text.find("rmdir \"C:\\sr\\Caf\x82 app\"\r\n"), std::string::npos) << r.Text;
}

TEST_F(BatchFile, PercentPairsInPathsAreWrittenDoubled) {
    const std::string app = "C:\\sr\\%TEMP%\\100% Audio\\";
    ASSERT_TRUE(fixture::MakeDirs(app));
    auto r = uninstall::ScheduleSelfRemoval(Request(app), false);
    ASSERT_EQ(r.Status, uninstall::SelfRemovalStatus::Written);
    EXPECT_NE(r.Text.find("del /f /q \"C:\\sr\\%%TEMP%%\\100%% Audio\\setup.exe\""),
              std::string::npos)
        << r.Text;
}

TEST_F(BatchFile, PathWithoutOemFormFallsBackToShortName) {
    // "€" has no OEM 437 form: the folder is written by its short name
    const std::string app = "C:\\sr\\\x80uro\\";
    ASSERT_TRUE(fixture::MakeDirs(app));
    char shortForm[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameA(app.c_str(), shortForm, MAX_PATH), 0u);
    std::string shortApp = shortForm;
    ASSERT_EQ(shortApp.find('\x80'), std::string::npos) << shortApp;
    auto r = uninstall::ScheduleSelfRemoval(Request(app), false);
    ASSERT_EQ(r.Status, uninstall::SelfRemovalStatus::Written)
        << uninstall::SelfRemovalStatusText(r.Status);
    EXPECT_NE(r.Text.find("del /f /q \"" + shortApp + "setup.exe\""), std::string::npos)
        << r.Text;
}

TEST_F(BatchFile, NothingWrittenWhenAPathIsTooLongOrTheWorkRootMissing) {
    auto r = uninstall::ScheduleSelfRemoval(Request("C:\\" + std::string(250, 'a') + "\\"), false);
    EXPECT_EQ(r.Status, uninstall::SelfRemovalStatus::PathTooLong);
    auto rq = Request("C:\\app\\");
    rq.WorkRoot = "C:\\no such folder\\";
    r = uninstall::ScheduleSelfRemoval(rq, false);
    EXPECT_EQ(r.Status, uninstall::SelfRemovalStatus::FolderFailed);
    EXPECT_FALSE(fixture::Exists("C:\\no such folder"));
    EXPECT_TRUE(fixture::Entries(kWork).empty());
}

TEST_F(BatchFile, DefaultRequestUsesTheSystemFolderAndTheWindowsTemp) {
    auto rq = uninstall::SelfRemovalRequestFor("C:\\x\\");
    char system[MAX_PATH] = {}, windows[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    GetSystemWindowsDirectoryA(windows, MAX_PATH);
    EXPECT_EQ(rq.SystemDir, std::string(system) + "\\");
    EXPECT_EQ(rq.WorkRoot, std::string(windows) + "\\Temp\\");
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    EXPECT_EQ(rq.ExePath, self);
    EXPECT_EQ(rq.InstallLocation, "C:\\x\\");
}

} // namespace

// The run's log is written elevated: it lies in the Windows folder (where
// only administrators create names), and an entry already there under its
// name is used only when it is a plain file with one name.
namespace {

TEST(RunLogFile, LiesInTheWindowsFolder) {
    char windows[MAX_PATH] = {};
    GetSystemWindowsDirectoryA(windows, MAX_PATH);
    EXPECT_EQ(sys::RunLogDefaultPath(), std::string(windows) + "\\Corvana II Setup.log");
}

TEST(RunLogFile, ReplacesAPlainFileButNoSecondNameOrFolder) {
    ASSERT_TRUE(fixture::MakeDirs("C:\\sr\\log"));
    // a plain file: emptied and written
    ASSERT_TRUE(fixture::MakeFile("C:\\sr\\log\\plain.log", std::string(3000, 'x')));
    ASSERT_TRUE(sys::OpenRunLogAt("C:\\sr\\log\\plain.log", "first"));
    sys::RunLog("second");
    sys::CloseRunLog();
    std::string text = fixture::ReadText("C:\\sr\\log\\plain.log");
    EXPECT_EQ(text.find('x'), std::string::npos);
    EXPECT_NE(text.find("first"), std::string::npos);
    EXPECT_NE(text.find("second"), std::string::npos);
    // a second name of someone's file: refused, the file unchanged
    ASSERT_TRUE(fixture::MakeFile("C:\\sr\\log\\theirs.txt", "their content"));
    ASSERT_TRUE(CreateHardLinkA("C:\\sr\\log\\linked.log", "C:\\sr\\log\\theirs.txt", nullptr));
    EXPECT_FALSE(sys::OpenRunLogAt("C:\\sr\\log\\linked.log", "first"));
    sys::RunLog("nothing");
    EXPECT_EQ(fixture::ReadText("C:\\sr\\log\\theirs.txt"), "their content");
    EXPECT_EQ(sys::RunLogPath(), "");
    // a folder under the name: refused
    ASSERT_TRUE(fixture::MakeDirs("C:\\sr\\log\\folder.log"));
    EXPECT_FALSE(sys::OpenRunLogAt("C:\\sr\\log\\folder.log", "first"));
}

} // namespace
