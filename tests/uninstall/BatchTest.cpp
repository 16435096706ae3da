// The self-removal batch file as written in the OEM code page, and its
// limits.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "BatchExpected.h"
#include "TreeFixture.h"
#include "uninstall/SelfRemoval.h"

namespace {

// ---------------------------------------------------------------- the file

TEST(BatchFile, CodePagesOfThePrefix) {
    // the cases below assume the code pages of a Western prefix
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 437u);
}

TEST(BatchFile, AnsiToOemIsExactOrFails) {
    std::string oem;
    ASSERT_TRUE(uninstall::AnsiToOem("C:\\Jos\xE9\\Temp\\", oem));   // é: 0xE9 ANSI, 0x82 OEM
    EXPECT_EQ(oem, "C:\\Jos\x82\\Temp\\");
    EXPECT_FALSE(uninstall::AnsiToOem("C:\\\x80uro\\", oem));   // no euro sign in OEM 437
    EXPECT_FALSE(uninstall::AnsiToOem("C:\\\xD5\\", oem));   // Õ: no OEM 437 form, no best fit
}

TEST(BatchFile, WrittenWholeWithoutStarting) {
    ASSERT_TRUE(fixture::MakeDirs("C:\\sr\\Temp"));
    auto r = uninstall::ScheduleSelfRemoval("C:\\sr\\Corvana II\\", "C:\\sr\\Temp\\", false);
    ASSERT_EQ(r.Status, uninstall::SelfRemovalStatus::Written)
        << uninstall::SelfRemovalStatusText(r.Status);
    EXPECT_EQ(r.BatchPath, "C:\\sr\\Temp\\_del.bat");
    EXPECT_EQ(fixture::ReadText(r.BatchPath),
              Expected("\"C:\\sr\\Corvana II\\setup.exe\"", "\"C:\\sr\\Corvana II\"",
                       "\"C:\\sr\\Temp\\_del.bat\""));
}

TEST(BatchFile, OlderBatchIsOverwritten) {
    ASSERT_TRUE(fixture::MakeFile("C:\\sr\\Temp\\_del.bat", std::string(5000, 'x')));
    auto r = uninstall::ScheduleSelfRemoval("C:\\sr\\app\\", "C:\\sr\\Temp\\", false);
    ASSERT_EQ(r.Status, uninstall::SelfRemovalStatus::Written);
    EXPECT_EQ(fixture::ReadText(r.BatchPath), r.Text);
    EXPECT_EQ(r.Text.find("xxxx"), std::string::npos);
}

TEST(BatchFile, NonAsciiTemporaryFolderIsWrittenInOem) {
    const std::string temp = "C:\\sr\\Jos\xE9\\Temp\\";   // ANSI
    ASSERT_TRUE(fixture::MakeDirs(temp));
    auto r = uninstall::ScheduleSelfRemoval("C:\\sr\\Caf\xE9 app\\", temp, false);
    ASSERT_EQ(r.Status, uninstall::SelfRemovalStatus::Written);
    EXPECT_EQ(r.BatchPath, temp + "_del.bat");
    EXPECT_EQ(fixture::ReadText(r.BatchPath),
              Expected("\"C:\\sr\\Caf\x82 app\\setup.exe\"", "\"C:\\sr\\Caf\x82 app\"",
                       "\"C:\\sr\\Jos\x82\\Temp\\_del.bat\""));
}

TEST(BatchFile, PathWithoutOemFormFallsBackToShortName) {
    // "€" has no OEM 437 form: the folder is written by its short name
    const std::string app = "C:\\sr\\\x80uro\\";
    ASSERT_TRUE(fixture::MakeDirs(app));
    ASSERT_TRUE(fixture::MakeDirs("C:\\sr\\Temp"));
    char shortForm[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameA(app.c_str(), shortForm, MAX_PATH), 0u);
    std::string shortApp = shortForm;
    ASSERT_EQ(shortApp.find('\x80'), std::string::npos) << shortApp;
    auto r = uninstall::ScheduleSelfRemoval(app, "C:\\sr\\Temp\\", false);
    ASSERT_EQ(r.Status, uninstall::SelfRemovalStatus::Written)
        << uninstall::SelfRemovalStatusText(r.Status);
    std::string d = shortApp.substr(0, shortApp.size() - 1);
    EXPECT_EQ(fixture::ReadText(r.BatchPath),
              Expected("\"" + shortApp + "setup.exe\"", "\"" + d + "\"",
                       "\"C:\\sr\\Temp\\_del.bat\""));
}

TEST(BatchFile, NothingWrittenWhenAPathIsTooLongOrTheFolderMissing) {
    auto r = uninstall::ScheduleSelfRemoval("C:\\" + std::string(250, 'a') + "\\", "C:\\sr\\", false);
    EXPECT_EQ(r.Status, uninstall::SelfRemovalStatus::PathTooLong);
    r = uninstall::ScheduleSelfRemoval("C:\\app\\", "C:\\no such folder\\", false);
    EXPECT_EQ(r.Status, uninstall::SelfRemovalStatus::CreateFailed);
    EXPECT_FALSE(fixture::Exists("C:\\no such folder"));
}

} // namespace
