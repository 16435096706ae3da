// The self-removal batch's text for the paths that matter: blanks, a drive
// root, percent signs, letters outside ASCII; and the command line that
// starts it.
#include <gtest/gtest.h>

#include <string>

#include "BatchExpected.h"
#include "uninstall/SelfRemovalBatch.h"

namespace {

using uninstall::FormSelfRemovalPaths;
using uninstall::SelfRemovalBatchText;

struct BatchCase {
    const char* name;
    const char* exePath;
    const char* batchFolder;
    const char* systemDir;
    const char* target;     // expected, quoted
    const char* dir;
    const char* batch;
    const char* folder;
    const char* ping;
};

const BatchCase kBatchCases[] = {
    {"Blanks", "C:\\Program Files\\Corvana II\\setup.exe", "C:\\Windows\\Temp\\b 1\\",
     "C:\\Windows\\system32\\", "\"C:\\Program Files\\Corvana II\\setup.exe\"",
     "\"C:\\Program Files\\Corvana II\"", "\"C:\\Windows\\Temp\\b 1\\_del.bat\"",
     "\"C:\\Windows\\Temp\\b 1\"", "\"C:\\Windows\\system32\\ping.exe\""},
    // an executable in a drive root: the folder to remove is "C:" alone
    {"DriveRoot", "C:\\setup.exe", "C:\\W\\T\\b\\", "C:\\W\\s\\", "\"C:\\setup.exe\"", "\"C:\"",
     "\"C:\\W\\T\\b\\_del.bat\"", "\"C:\\W\\T\\b\"", "\"C:\\W\\s\\ping.exe\""},
    // percent signs, also a %NAME% pair, are doubled, or the interpreter
    // would read a variable
    {"Percent", "C:\\100% Audio\\%TEMP%\\setup.exe", "C:\\T%PATH%\\b\\", "C:\\s%\\",
     "\"C:\\100%% Audio\\%%TEMP%%\\setup.exe\"", "\"C:\\100%% Audio\\%%TEMP%%\"",
     "\"C:\\T%%PATH%%\\b\\_del.bat\"", "\"C:\\T%%PATH%%\\b\"", "\"C:\\s%%\\ping.exe\""},
    // bytes outside ASCII pass through unchanged (the caller gives OEM text)
    {"NonAscii", "C:\\Jos\x82\\app\\setup.exe", "C:\\Jos\x82\\b\\", "C:\\s\\",
     "\"C:\\Jos\x82\\app\\setup.exe\"", "\"C:\\Jos\x82\\app\"", "\"C:\\Jos\x82\\b\\_del.bat\"",
     "\"C:\\Jos\x82\\b\"", "\"C:\\s\\ping.exe\""},
};

TEST(BatchText, QuotesEveryPathAndUsesOnlyBuiltInsAndTheSystemPing) {
    for (const BatchCase& c : kBatchCases) {
        std::string text =
            SelfRemovalBatchText(FormSelfRemovalPaths(c.exePath, c.batchFolder, c.systemDir));
        EXPECT_EQ(text, Expected(c.target, c.dir, c.batch, c.folder, c.ping)) << c.name;
        // nothing called by a bare name that a planted program could answer
        EXPECT_EQ(text.find("attrib"), std::string::npos) << c.name;
        EXPECT_EQ(text.find("\nping"), std::string::npos) << c.name;
        EXPECT_EQ(text.back(), '"') << c.name;   // no line end after the last line
    }
}

TEST(BatchPaths, TargetIsTheRunningFileAndEveryPathMustFit) {
    auto p = FormSelfRemovalPaths("D:\\Apps\\Corvana II\\setup.exe", "C:\\W\\T\\x\\", "C:\\W\\s\\");
    EXPECT_EQ(p.Target, "D:\\Apps\\Corvana II\\setup.exe");
    EXPECT_EQ(p.DirToRemove, "D:\\Apps\\Corvana II");
    EXPECT_EQ(p.BatchPath, "C:\\W\\T\\x\\_del.bat");
    EXPECT_EQ(p.BatchFolder, "C:\\W\\T\\x");
    EXPECT_EQ(p.Ping, "C:\\W\\s\\ping.exe");
    EXPECT_TRUE(uninstall::FitsPathLimit(p));
    for (std::string uninstall::SelfRemovalPaths::*field :
         {&uninstall::SelfRemovalPaths::Target, &uninstall::SelfRemovalPaths::BatchFolder,
          &uninstall::SelfRemovalPaths::Ping}) {
        auto q = p;
        q.*field = "C:\\" + std::string(256, 'a');   // 259 characters: still fits
        EXPECT_TRUE(uninstall::FitsPathLimit(q));
        (q.*field) += 'a';
        EXPECT_FALSE(uninstall::FitsPathLimit(q));
    }
}

TEST(BatchCommandLine, FullPathNoAutoRunNoDelayedExpansion) {
    EXPECT_EQ(uninstall::SelfRemovalCommandLine("C:\\Windows\\system32\\cmd.exe",
                                                "C:\\Windows\\Temp\\x y\\_del.bat"),
              "\"C:\\Windows\\system32\\cmd.exe\" /d /e:on /v:off /c "
              "\"\"C:\\Windows\\Temp\\x y\\_del.bat\"\"");
}

} // namespace
