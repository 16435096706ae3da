/*
 * Grants Everyone the rule of the header on a shared folder. SetAccessRights opens the folder as
 * itself through TOwnFolder and passes that handle to GrantEveryoneThrough. GrantEveryoneThrough
 * reads the list with GetSecurityInfo, has BuildGrantedAcl copy it into DWORD storage with the
 * rule appended, and writes the copy back through the same handle. Nothing is written when an
 * equal rule or no list is found.
 */
#include "system/NtfsHelp.h"

#include <aclapi.h>

#include "system/OwnFolder.h"
#include "system/RunLog.h"

// These pin both constants to the values the header documents, so the rule that is written and the
// rule that is compared cannot drift apart.
static_assert(sys::kEveryoneAccessMask == 0x1301BF, "the granted mask");
static_assert(sys::kEveryoneInheritance == 3, "inherited by files and subfolders");

namespace sys {
namespace {

// Size of an access-allowed entry without its SID: header and mask.
const DWORD kAllowedAceFixedSize = sizeof(ACE_HEADER) + sizeof(ACCESS_MASK);
// "append at the end" for AddAce
const DWORD kAtEnd = MAXDWORD;

// Type, flags and mask must all match exactly, besides the SID. An inherited copy of the rule
// carries INHERITED_ACE (flags 0x13, not 3), and a rule with a wider mask also differs. Neither of
// them stops a new rule from being added.
bool IsEqualRule(const ACE_HEADER* ace, PSID everyone) {
    if (ace->AceType != ACCESS_ALLOWED_ACE_TYPE || ace->AceFlags != kEveryoneInheritance)
        return false;
    auto* allowed = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(ace);
    return allowed->Mask == kEveryoneAccessMask &&
           EqualSid(const_cast<DWORD*>(&allowed->SidStart), everyone);
}

} // namespace

const char* AclGrantText(AclGrant g) {
    switch (g) {
    case AclGrant::Built: return "rule appended";
    case AclGrant::AlreadyGranted: return "rule already present";
    case AclGrant::NullList: return "no access list";
    case AclGrant::Failed: return "access list could not be built";
    }
    return "?";
}

// out is cleared first, so it holds a list only when Built is returned.
AclGrant BuildGrantedAcl(const ACL* existing, PSID everyone, std::vector<DWORD>& out) {
    out.clear();
    if (!existing)
        return AclGrant::NullList;
    ACL* list = const_cast<ACL*>(existing);
    ACL_SIZE_INFORMATION info{};
    if (!GetAclInformation(list, &info, sizeof(info), AclSizeInformation))
        return AclGrant::Failed;
    for (DWORD i = 0; i < info.AceCount; ++i) {
        void* ace = nullptr;
        if (GetAce(list, i, &ace) && IsEqualRule(static_cast<ACE_HEADER*>(ace), everyone))
            return AclGrant::AlreadyGranted;
    }
    // AclBytesInUse covers the list header and every existing entry, and the new entry adds its
    // header, mask and SID. Example: 100 bytes in use plus Everyone's 12-byte SID plus 8 gives 120
    // bytes.
    const DWORD size = info.AclBytesInUse + GetLengthSid(everyone) + kAllowedAceFixedSize;
    // The size is rounded up to whole DWORDs and zero-filled: 121 bytes would take 31 DWORDs,
    // while InitializeAcl is still told the exact size.
    out.assign((size + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
    ACL* fresh = reinterpret_cast<ACL*>(out.data());
    if (!InitializeAcl(fresh, size, ACL_REVISION)) {
        out.clear();
        return AclGrant::Failed;
    }
    // the directory's own entries, unchanged and in their order
    for (DWORD i = 0; i < info.AceCount; ++i) {
        void* ace = nullptr;
        if (GetAce(list, i, &ace))
            AddAce(fresh, ACL_REVISION, kAtEnd, ace, static_cast<ACE_HEADER*>(ace)->AceSize);
    }
    if (!AddAccessAllowedAceEx(fresh, ACL_REVISION, kEveryoneInheritance, kEveryoneAccessMask,
                               everyone)) {
        out.clear();
        return AclGrant::Failed;
    }
    return AclGrant::Built;
}

TEveryoneSid::TEveryoneSid() {
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    // If this fails, sid_ stays null, and operator bool reports that to the caller.
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &sid_))
        sid_ = nullptr;
}

TEveryoneSid::~TEveryoneSid() {
    if (sid_)
        FreeSid(sid_);
}

} // namespace sys

namespace {

// Frees what GetSecurityInfo handed out.
struct LocalMemory {
    PSECURITY_DESCRIPTOR p = nullptr;
    ~LocalMemory() {
        if (p)
            LocalFree(p);
    }
};

} // namespace

namespace sys {

AclGrant GrantEveryoneThrough(HANDLE folder) {
    TEveryoneSid everyone;
    if (!everyone)
        return AclGrant::Failed;
    PACL dacl = nullptr;
    // dacl points into this descriptor, so the descriptor is freed only on return, after
    // BuildGrantedAcl has copied the entries.
    LocalMemory descriptor;
    DWORD err = GetSecurityInfo(folder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, &dacl, nullptr, &descriptor.p);
    if (err != ERROR_SUCCESS) {
        // GetSecurityInfo returns its error instead of setting it. SetLastError makes it the error
        // that SetAccessRights logs.
        SetLastError(err);
        return AclGrant::Failed;
    }
    std::vector<DWORD> fresh;
    const AclGrant built = BuildGrantedAcl(dacl, everyone.get(), fresh);
    if (built != AclGrant::Built)
        return built;
    err = SetSecurityInfo(folder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                          reinterpret_cast<PACL>(fresh.data()), nullptr);
    if (err != ERROR_SUCCESS) {
        SetLastError(err);
        return AclGrant::Failed;
    }
    return AclGrant::Built;
}

} // namespace sys

bool TNTFSHelp::IsNTFS(const std::string& Path) {
    if (Path.size() < 3)
        return false;
    // "C:\Data" gives the root "C:\".
    const std::string root = Path.substr(0, 3);
    DWORD maxComponent = 0, flags = 0;
    char fsName[254];
    if (!GetVolumeInformationA(root.c_str(), nullptr, 0, nullptr, &maxComponent, &flags, fsName,
                               sizeof(fsName)))
        return false;
    return (flags & FS_PERSISTENT_ACLS) != 0;
}

bool TNTFSHelp::SetAccessRights(const std::string& Path) {
    if (Path.empty())
        return false;
    // The folder stays held until the grant is written, so it cannot be renamed or replaced
    // between the check and the write.
    const sys::TOwnFolder folder = sys::TOwnFolder::Open(Path);
    if (!folder.Ok()) {
        sys::RunLog("access rights refused: " + folder.Cause());
        return false;
    }
    const sys::AclGrant g = sys::GrantEveryoneThrough(folder.Handle());
    if (g == sys::AclGrant::Failed)
        sys::RunLog("access rights for " + Path + ": " + sys::AclGrantText(g) + ": " +
                    sys::SystemErrorText(GetLastError()));
    return g != sys::AclGrant::Failed;
}
