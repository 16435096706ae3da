// A volume without persistent access lists. Run only by cdrom_run.sh, in a
// prefix copy whose F: is a "cdrom" drive: the volume answers, but without
// FS_PERSISTENT_ACLS, so it is no place for access rules.
#include <gtest/gtest.h>

#include "system/NtfsHelp.h"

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

} // namespace
