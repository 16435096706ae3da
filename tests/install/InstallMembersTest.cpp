// The wizard's install members around the job: the three location labels,
// and the presets bar driven by the zip component's notices.
#include <gtest/gtest.h>

#include <string>

#include "archive/ZipBuilder.h"
#include "system/SpecialFolders.h"
#include "wizard/Seams.h"
#include "wizard/TM.h"

using namespace archive;

namespace {

// Every message box TM raises through the seam answers IDOK at once, so no test waits on a dialog.
class Members : public ::testing::Test {
protected:
    void SetUp() override {
        MessageBoxSeam = [](HWND, const std::string&, const std::string&, UINT) { return IDOK; };
    }
};

// The captions show each folder without its final backslash, while the members keep it. A second
// ComputeInstallDirs must give the same strings, so the call rebuilds them rather than appending
// to earlier values.
TEST_F(Members, LocationsShowWithoutAndKeepWithTheirFinalBackslash) {
    TM f("setup.exe /i");
    f.ComputeInstallDirs();
    const std::string programFiles = GetSpecialFolder(CsidlProgramFiles);
    ASSERT_FALSE(programFiles.empty());
    EXPECT_EQ(f.D1->Caption(), programFiles + "\\Corvana II");
    EXPECT_EQ(f.AppDir, programFiles + "\\Corvana II\\");
    EXPECT_EQ(f.D2->Caption(), GetSpecialFolder(CsidlCommonDocuments) + "\\Norvex2");
    EXPECT_EQ(f.D3->Caption(), GetSpecialFolder(CsidlCommonAppData) + "\\Norvex2");
    EXPECT_EQ(f.ProjectsDir, f.DocsDir + "Projects\\");
    EXPECT_EQ(f.LibraryDir, f.DocsDir + "Library\\");
    std::string before = f.AppDir + f.DocsDir + f.AppDataDir + f.ProjectsDir + f.LibraryDir;
    f.ComputeInstallDirs();
    EXPECT_EQ(f.AppDir + f.DocsDir + f.AppDataDir + f.ProjectsDir + f.LibraryDir, before);
}

// With a maximum of 3, each NewFile notice moves P2 on by one. The caption drops only the last
// extension, so Deep.Bass.qpr becomes Deep.Bass, and the counter reads n/3. A message with code 0
// leaves PresetsBusy set, while code 3 clears it. EndOfBatch clears it without moving the bar,
// which stays at 2.
TEST_F(Members, PresetsNoticesMoveTheSecondBarAndEndTheWait) {
    TM f("setup.exe /i");
    f.P2->SetMax(3);
    f.P2->SetPosition(0);
    f.PresetsBusy = true;
    f.PresetsProgress(nullptr, NewFile, "Warm.qpr", 10);
    EXPECT_EQ(f.P2->Caption(), "Warm");
    EXPECT_EQ(f.P2->Position(), 1);
    EXPECT_EQ(f.P2Info2->Caption(), "1/3");
    f.PresetsProgress(nullptr, NewFile, "Deep.Bass.qpr", 10);
    EXPECT_EQ(f.P2->Caption(), "Deep.Bass");
    EXPECT_EQ(f.P2Info2->Caption(), "2/3");
    f.PresetsProgress(nullptr, ProgressUpdate, "", 5);
    f.PresetsMessage(nullptr, 0, "a problem the component also showed");
    EXPECT_TRUE(f.PresetsBusy);
    f.PresetsMessage(nullptr, 3, "cannot extract");
    EXPECT_FALSE(f.PresetsBusy);
    f.PresetsBusy = true;
    f.PresetsProgress(nullptr, EndOfBatch, "", 0);
    EXPECT_FALSE(f.PresetsBusy);
    EXPECT_EQ(f.P2->Position(), 2);
}

} // namespace
