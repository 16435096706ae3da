// The self-removal batch: its text for the paths that matter (blanks, a
// drive root, a percent sign, letters outside ASCII), the file as written in
// the OEM code page, and its limits.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "TreeFixture.h"
#include "uninstall/SelfRemoval.h"
#include "uninstall/SelfRemovalBatch.h"

namespace {

using uninstall::FormSelfRemovalPaths;
using uninstall::SelfRemovalBatchText;

// The batch for target T, folder D, batch B, already quoted.
std::string Expected(const std::string& t, const std::string& d, const std::string& b) {
    return "set corvana_tries=0\r\n"
           ":Repeat\r\n"
           "attrib -r " + t + "\r\n"
           "del " + t + "\r\n"
           "if not exist " + t + " goto Removed\r\n"
           "set /a corvana_tries=corvana_tries+1\r\n"
           "if %corvana_tries% geq 60 goto Removed\r\n"
           "ping -n 2 127.0.0.1 >nul\r\n"
           "goto Repeat\r\n"
           ":Removed\r\n"
           "rmdir " + d + "\r\n"
           "del " + b + " /Q";
}

struct BatchCase {
    const char* name;
    const char* exeDir;
    const char* tempDir;
    const char* target;     // expected, quoted
    const char* dir;
    const char* batch;
};

class BatchText : public ::testing::TestWithParam<BatchCase> {};

TEST_P(BatchText, QuotesEveryPathAndEndsAfterQ) {
    const BatchCase& c = GetParam();
    std::string text = SelfRemovalBatchText(FormSelfRemovalPaths(c.exeDir, c.tempDir));
    EXPECT_EQ(text, Expected(c.target, c.dir, c.batch));
    EXPECT_EQ(text.substr(text.size() - 3), " /Q");   // no line end after the last line
}

const BatchCase kBatchCases[] = {
    {"Blanks", "C:\\Program Files\\Corvana II\\", "C:\\users\\me\\Temp\\",
     "\"C:\\Program Files\\Corvana II\\setup.exe\"", "\"C:\\Program Files\\Corvana II\"",
     "\"C:\\users\\me\\Temp\\_del.bat\""},
    // an executable in a drive root: the folder to remove is "C:" alone
    {"DriveRoot", "C:\\", "C:\\Temp\\", "\"C:\\setup.exe\"", "\"C:\"",
     "\"C:\\Temp\\_del.bat\""},
    // a percent sign is doubled, or the interpreter would read a variable
    {"Percent", "C:\\100% Audio\\", "C:\\T%TEMP%\\", "\"C:\\100%% Audio\\setup.exe\"",
     "\"C:\\100%% Audio\"", "\"C:\\T%%TEMP%%\\_del.bat\""},
    // bytes outside ASCII pass through unchanged (the caller gives OEM text)
    {"NonAscii", "C:\\Jos\x82\\app\\", "C:\\Jos\x82\\Temp\\", "\"C:\\Jos\x82\\app\\setup.exe\"",
     "\"C:\\Jos\x82\\app\"", "\"C:\\Jos\x82\\Temp\\_del.bat\""},
};

INSTANTIATE_TEST_SUITE_P(Paths, BatchText, ::testing::ValuesIn(kBatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BatchPaths, TargetIsAlwaysSetupExe) {
    auto p = FormSelfRemovalPaths("D:\\Apps\\Corvana II\\", "C:\\Temp\\");
    EXPECT_EQ(p.Target, "D:\\Apps\\Corvana II\\setup.exe");
    EXPECT_EQ(p.DirToRemove, "D:\\Apps\\Corvana II");
    EXPECT_EQ(p.BatchPath, "C:\\Temp\\_del.bat");
    EXPECT_TRUE(uninstall::FitsPathLimit(p));
    p.Target = "C:\\" + std::string(256, 'a');   // 259 characters: still fits
    EXPECT_TRUE(uninstall::FitsPathLimit(p));
    p.Target += 'a';
    EXPECT_FALSE(uninstall::FitsPathLimit(p));
}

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
    EXPECT_EQ(r.Text.find('x'), std::string::npos);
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
