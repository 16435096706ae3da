// A volume without persistent access lists. Run only by cdrom_run.sh, in a
// prefix copy whose F: is a "cdrom" drive: the volume answers, but without
// FS_PERSISTENT_ACLS, so it is no place for access rules, and the
// configuration step passes its folders by without a word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SystemTestSupport.h"
#include "system/NtfsHelp.h"
#include "wizard/Seams.h"
#include "wizard/TM.h"

using namespace testsupport;

namespace {

TEST(NtfsVolume, CdromDrive) {
    DWORD flags = 0, maxLen = 0;
    char fs[64] = {};
    ASSERT_TRUE(GetVolumeInformationA("F:\\", nullptr, 0, nullptr, &maxLen, &flags, fs, sizeof fs))
        << "F: must be the cdrom drive of cdrom_run.sh";
    EXPECT_EQ(flags & FS_PERSISTENT_ACLS, 0u) << fs;
    TNTFSHelp ntfs;
    EXPECT_FALSE(ntfs.IsNTFS("F:\\"));
    EXPECT_FALSE(ntfs.IsNTFS("F:\\Norvex2\\"));
    EXPECT_TRUE(ntfs.IsNTFS("C:\\"));
}

TEST(NtfsVolume, ConfigureSkipsFoldersWithoutAccessListsSilently) {
    std::vector<std::string> boxes;
    MessageBoxSeam = [&boxes](HWND, const std::string& text, const std::string&, UINT) {
        boxes.push_back(text);
        return IDOK;
    };
    TM form("setup.exe /i");
    form.PrevInstalled = true;   // an update: no configuration file, components ignored
    form.AppDir = FreshFolder("app");
    form.ProjectsDir = FreshFolder("prj");
    ASSERT_TRUE(Copy(Fixture("audio", "audioonly.dll"), form.AppDir + "audioonly.dll"));
    for (const char* d : {"demo1", "demo2", "demo5"})
        ASSERT_TRUE(CreateDirectoryA((form.ProjectsDir + d).c_str(), nullptr));
    ASSERT_TRUE(WriteText(form.ProjectsDir + "demo1\\THE LION.MP3", "song"));
    ASSERT_TRUE(WriteText(form.ProjectsDir + "demo5\\petshopboys.mp3", "song"));
    // folders on the cdrom drive; the second one is not even there, so a
    // grant attempted on it would fail and show its error
    form.AppDataDir = "F:\\Norvex2\\";
    form.DocsDir = "F:\\Norvex2\\missing\\";
    form.Configure();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form.Info1->Caption(), "ntfs: access rights for documents");
    EXPECT_EQ(form.Info2->Caption(), "Configuration...");
}

} // namespace
