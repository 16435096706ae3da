// Access rights: the new access list built in memory (the platform's list
// functions are exact there, while a list written back to a Wine folder is
// mapped onto unix mode bits), the volume test, and the grant on a real
// folder.
#include <gtest/gtest.h>

#include <aclapi.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "SystemTestSupport.h"
#include "system/NtfsHelp.h"

namespace {

std::vector<BYTE> WellKnownSid(WELL_KNOWN_SID_TYPE type) {
    // The buffer starts at the largest possible SID size; CreateWellKnownSid writes the real
    // length back into size, and the vector is trimmed to it.
    std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
    DWORD size = (DWORD)sid.size();
    EXPECT_TRUE(CreateWellKnownSid(type, nullptr, sid.data(), &size));
    sid.resize(size);
    return sid;
}

struct AceSpec {
    BYTE type;   // ACCESS_ALLOWED_ACE_TYPE or ACCESS_DENIED_ACE_TYPE
    BYTE flags;
    DWORD mask;
    WELL_KNOWN_SID_TYPE sid;
};

// Builds an access list from specs in the given order, keeping each flag byte as given,
// INHERITED_ACE included. DWORD storage gives the buffer the alignment an ACL requires, and 1024
// bytes is its whole capacity.
std::vector<DWORD> MakeAcl(const std::vector<AceSpec>& aces) {
    std::vector<DWORD> acl(1024 / sizeof(DWORD));
    PACL p = reinterpret_cast<PACL>(acl.data());
    EXPECT_TRUE(InitializeAcl(p, 1024, ACL_REVISION));
    for (const AceSpec& a : aces) {
        std::vector<BYTE> sid = WellKnownSid(a.sid);
        BOOL ok = a.type == ACCESS_ALLOWED_ACE_TYPE
                      ? AddAccessAllowedAceEx(p, ACL_REVISION, a.flags, a.mask, sid.data())
                      : AddAccessDeniedAceEx(p, ACL_REVISION, a.flags, a.mask, sid.data());
        EXPECT_TRUE(ok);
    }
    return acl;
}

PACL AsAcl(std::vector<DWORD>& v) { return reinterpret_cast<PACL>(v.data()); }

DWORD AceCount(PACL acl) {
    ACL_SIZE_INFORMATION info{};
    EXPECT_TRUE(GetAclInformation(acl, &info, sizeof info, AclSizeInformation));
    return info.AceCount;
}

// Copies one entry by the AceSize in its header, so comparing these bytes covers type, flags, mask
// and SID together. A missing index gives an empty vector.
std::vector<BYTE> AceBytes(PACL acl, DWORD index) {
    void* ace = nullptr;
    if (!GetAce(acl, index, &ace))
        return {};
    auto* h = static_cast<ACE_HEADER*>(ace);
    return std::vector<BYTE>(static_cast<BYTE*>(ace), static_cast<BYTE*>(ace) + h->AceSize);
}

// The exact form of the rule BuildGrantedAcl adds: an allowed entry with flags 3 and mask 0x1301BF
// for the world SID. Its ASSERT only leaves this helper.
void ExpectEveryoneRule(PACL acl, DWORD index) {
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(acl, index, &ace));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(allowed->Header.AceFlags, 3);
    EXPECT_EQ(allowed->Mask, 0x1301BFu);
    std::vector<BYTE> world = WellKnownSid(WinWorldSid);
    EXPECT_TRUE(EqualSid(&allowed->SidStart, world.data()));
}

// Sample entries: one allowed, one denied and one inherited, to show that copied entries keep
// their type and flags.
const AceSpec kAdminsFull{ACCESS_ALLOWED_ACE_TYPE, 3, GENERIC_ALL, WinBuiltinAdministratorsSid};
const AceSpec kGuestsDenied{ACCESS_DENIED_ACE_TYPE, 0, FILE_WRITE_DATA, WinBuiltinGuestsSid};
const AceSpec kUsersInherited{ACCESS_ALLOWED_ACE_TYPE, INHERITED_ACE | 3, FILE_GENERIC_READ,
                              WinBuiltinUsersSid};

// Each test gets a fresh world SID and an empty output buffer; BuildGrantedAcl fills out only when
// it returns Built.
class GrantedAcl : public ::testing::Test {
protected:
    sys::TEveryoneSid everyone;
    std::vector<DWORD> out;
};

TEST_F(GrantedAcl, KeepsEntriesInOrderAndAppendsEveryoneLast) {
    std::vector<DWORD> old = MakeAcl({kAdminsFull, kGuestsDenied, kUsersInherited});
    ASSERT_TRUE(everyone);
    ASSERT_EQ(sys::BuildGrantedAcl(AsAcl(old), everyone.get(), out), sys::AclGrant::Built);
    PACL fresh = AsAcl(out);
    ASSERT_TRUE(IsValidAcl(fresh));
    ASSERT_EQ(AceCount(fresh), 4u);
    // copied byte for byte, inherited flags included
    for (DWORD i = 0; i < 3; ++i)
        EXPECT_EQ(AceBytes(fresh, i), AceBytes(AsAcl(old), i)) << "entry " << i;
    ExpectEveryoneRule(fresh, 3);
    void* inherited = nullptr;
    ASSERT_TRUE(GetAce(fresh, 2, &inherited));
    EXPECT_EQ(static_cast<ACE_HEADER*>(inherited)->AceFlags, INHERITED_ACE | 3);
    // exactly the size it needs
    ACL_SIZE_INFORMATION info{};
    ASSERT_TRUE(GetAclInformation(fresh, &info, sizeof info, AclSizeInformation));
    // Zero free bytes means the new list was sized exactly to the three copied entries plus the
    // rule.
    EXPECT_EQ(info.AclBytesFree, 0u);
}

TEST_F(GrantedAcl, EmptyListGetsOnlyTheRule) {
    std::vector<DWORD> old = MakeAcl({});
    ASSERT_EQ(sys::BuildGrantedAcl(AsAcl(old), everyone.get(), out), sys::AclGrant::Built);
    ASSERT_EQ(AceCount(AsAcl(out)), 1u);
    ExpectEveryoneRule(AsAcl(out), 0);
}

TEST_F(GrantedAcl, SecondGrantAddsNothing) {
    std::vector<DWORD> old = MakeAcl({kAdminsFull});
    // The output of one grant is fed back in: a list that already holds the rule must give
    // AlreadyGranted and leave the output vector empty.
    ASSERT_EQ(sys::BuildGrantedAcl(AsAcl(old), everyone.get(), out), sys::AclGrant::Built);
    std::vector<DWORD> once = out;
    std::vector<DWORD> again;
    EXPECT_EQ(sys::BuildGrantedAcl(AsAcl(once), everyone.get(), again),
              sys::AclGrant::AlreadyGranted);
    EXPECT_TRUE(again.empty());
    // the rule somewhere in the middle counts too
    std::vector<DWORD> middle = MakeAcl(
        {kAdminsFull, {ACCESS_ALLOWED_ACE_TYPE, 3, 0x1301BF, WinWorldSid}, kGuestsDenied});
    EXPECT_EQ(sys::BuildGrantedAcl(AsAcl(middle), everyone.get(), again),
              sys::AclGrant::AlreadyGranted);
}

TEST_F(GrantedAcl, NullListIsLeftAlone) {
    // A null list is reported as NullList rather than being replaced, and nothing is written to
    // out.
    EXPECT_EQ(sys::BuildGrantedAcl(nullptr, everyone.get(), out), sys::AclGrant::NullList);
    EXPECT_TRUE(out.empty());
}

// Entries that resemble the rule but are not equal to it: the rule is added.
struct NearRule {
    const char* name;
    AceSpec ace;
};
void PrintTo(const NearRule& c, std::ostream* os) { *os << c.name; }
// Inherits GrantedAcl to reuse its SID and output buffer for each near-miss entry.
class NotTheRule : public GrantedAcl, public ::testing::WithParamInterface<NearRule> {};

TEST_P(NotTheRule, StillAppendsTheRule) {
    std::vector<DWORD> old = MakeAcl({GetParam().ace});
    ASSERT_EQ(sys::BuildGrantedAcl(AsAcl(old), everyone.get(), out), sys::AclGrant::Built);
    ASSERT_EQ(AceCount(AsAcl(out)), 2u);
    EXPECT_EQ(AceBytes(AsAcl(out), 0), AceBytes(AsAcl(old), 0));
    ExpectEveryoneRule(AsAcl(out), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, NotTheRule,
    ::testing::Values(
        NearRule{"EveryoneOtherMask", {ACCESS_ALLOWED_ACE_TYPE, 3, FILE_GENERIC_READ, WinWorldSid}},
        NearRule{"EveryoneNotInheritable", {ACCESS_ALLOWED_ACE_TYPE, 0, 0x1301BF, WinWorldSid}},
        NearRule{"EveryoneInheritedFromParent",
                 {ACCESS_ALLOWED_ACE_TYPE, INHERITED_ACE | 3, 0x1301BF, WinWorldSid}},
        NearRule{"EveryoneDenied", {ACCESS_DENIED_ACE_TYPE, 3, 0x1301BF, WinWorldSid}},
        NearRule{"UsersSameRule", {ACCESS_ALLOWED_ACE_TYPE, 3, 0x1301BF, WinBuiltinUsersSid}}),
    [](const ::testing::TestParamInfo<NearRule>& i) { return std::string(i.param.name); });

TEST(EveryoneSid, IsWorldSidByNumber) {
    sys::TEveryoneSid sid;
    ASSERT_TRUE(sid);
    std::vector<BYTE> world = WellKnownSid(WinWorldSid);
    EXPECT_TRUE(EqualSid(sid.get(), world.data()));
    // The world SID has one sub-authority, so its length is the 8-byte header plus 4 bytes.
    EXPECT_EQ(GetLengthSid(sid.get()), 12u);
}

// ---------------------------------------------------------------- volumes

struct VolumeCase {
    const char* name;
    const char* path;
    bool ntfs;
};
void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.name; }
class NtfsVolumeTable : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(NtfsVolumeTable, Answers) {
    TNTFSHelp ntfs;
    EXPECT_EQ(ntfs.IsNTFS(GetParam().path), GetParam().ntfs) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, NtfsVolumeTable,
    ::testing::Values(VolumeCase{"Empty", "", false},
                      VolumeCase{"DriveLetterAndColon", "C:", false},
                      VolumeCase{"DriveRoot", "C:\\", true},
                      VolumeCase{"FolderOnDrive", "C:\\ProgramData\\Norvex2\\", true},
                      VolumeCase{"MissingFolderOnDrive", "C:\\no\\such\\folder\\", true},
                      VolumeCase{"NetworkPath", "\\\\server\\share\\folder\\", false},
                      VolumeCase{"DriveThatDoesNotExist", "Q:\\folder\\", false}),
    [](const ::testing::TestParamInfo<VolumeCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- grant on disk

TEST(SetAccessRights, EmptyOrMissingPathFails) {
    TNTFSHelp ntfs;
    // Both an empty path and a folder that does not exist must make the grant fail.
    EXPECT_FALSE(ntfs.SetAccessRights(""));
    EXPECT_FALSE(ntfs.SetAccessRights("C:\\cfgtest\\no such folder\\"));
}

TEST(SetAccessRights, GrantsOnAFolderAndAgain) {
    std::string dir = testsupport::FreshFolder("grant");
    ASSERT_FALSE(dir.empty());
    TNTFSHelp ntfs;
    ASSERT_TRUE(ntfs.IsNTFS(dir));
    EXPECT_TRUE(ntfs.SetAccessRights(dir));
    // a repair grants again: still true, and the folder is still usable
    EXPECT_TRUE(ntfs.SetAccessRights(dir));
    EXPECT_TRUE(testsupport::WriteText(dir + "after.txt", "x"));
}

} // namespace
