// The self-removal batch's text for the paths that matter: blanks, a drive
// root, a percent sign, letters outside ASCII.
#include <gtest/gtest.h>

#include <string>

#include "BatchExpected.h"
#include "uninstall/SelfRemovalBatch.h"

namespace {

using uninstall::FormSelfRemovalPaths;
using uninstall::SelfRemovalBatchText;

struct BatchCase {
    const char* name;
    const char* exeDir;
    const char* tempDir;
    const char* target;     // expected, quoted
    const char* dir;
    const char* batch;
};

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

TEST(BatchText, QuotesEveryPathAndEndsAfterQ) {
    for (const BatchCase& c : kBatchCases) {
        std::string text = SelfRemovalBatchText(FormSelfRemovalPaths(c.exeDir, c.tempDir));
        EXPECT_EQ(text, Expected(c.target, c.dir, c.batch)) << c.name;
        EXPECT_EQ(text.substr(text.size() - 3), " /Q") << c.name;   // no line end after it
    }
}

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

} // namespace
