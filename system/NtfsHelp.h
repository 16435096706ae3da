// Access rights on the shared data directories. The application data
// directory and the documents directory must be writable by every user of
// the machine, so on a volume that keeps access-control lists the
// installation and the repair add one rule to each:
//
//   kind         access-allowed entry (AddAccessAllowedAceEx, ACL_REVISION)
//   trustee      Everyone, S-1-1-0, built from its number (never looked up
//                by name): SECURITY_WORLD_SID_AUTHORITY, SECURITY_WORLD_RID
//   mask         0x1301BF = FILE_GENERIC_READ | FILE_GENERIC_WRITE |
//                FILE_GENERIC_EXECUTE | DELETE. Not granted: delete child,
//                change permissions, take ownership.
//   inheritance  3 = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE (files and
//                subfolders inherit it; no inherit-only, no stop)
//   position     last, after the directory's own entries, which are copied
//                over unchanged and in their order (inherited ones included,
//                with their flags)
//
// The list is read and written through one handle of the folder, opened as
// the folder itself and never through a link (system/OwnFolder.h): a folder
// that is a link, or that leads elsewhere, gets nothing, and nothing can be
// swapped in between the check, the read and the write.
//
// A directory that already holds an equal rule (same trustee, mask and
// flags) is left as it is, so repeated repairs do not grow the list; a
// directory without any access list (a null list grants everyone all
// rights) is left as it is too.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace sys {

const DWORD kEveryoneAccessMask =
    FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;   // 0x1301BF
const BYTE kEveryoneInheritance = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;  // 3

// What BuildGrantedAcl made of a directory's access list.
enum class AclGrant {
    Built,           // out holds the old entries followed by the new rule
    AlreadyGranted,  // an equal rule is there; nothing to write
    NullList,        // no access list at all: everyone has every right already
    Failed,          // a platform call failed (GetLastError tells which)
};
const char* AclGrantText(AclGrant g);

// Builds the new access list in out (DWORD storage keeps it aligned): every
// entry of existing in its order, then the Everyone rule. Works on lists in
// memory only; writes nothing back.
AclGrant BuildGrantedAcl(const ACL* existing, PSID everyone, std::vector<DWORD>& out);

// Reads the access list of the open folder, adds the rule and writes the list
// back, both through folder (a handle with READ_CONTROL and WRITE_DAC).
// Built, AlreadyGranted or NullList when it is done; Failed (GetLastError
// set) when the list could not be read, built or written.
AclGrant GrantEveryoneThrough(HANDLE folder);

// The Everyone SID (S-1-1-0), built by number; freed when it goes.
class TEveryoneSid {
public:
    TEveryoneSid();
    ~TEveryoneSid();
    TEveryoneSid(const TEveryoneSid&) = delete;
    TEveryoneSid& operator=(const TEveryoneSid&) = delete;
    PSID get() const { return sid_; }
    explicit operator bool() const { return sid_ != nullptr; }

private:
    PSID sid_ = nullptr;
};

} // namespace sys

// The data-less helper that groups the two operations. Callers call IsNTFS
// first and SetAccessRights only when it answered true.
class TNTFSHelp {
public:
    // True when the volume holding Path keeps persistent access-control
    // lists (FS_PERSISTENT_ACLS), whatever its file-system name. The root is
    // the first three characters of Path ("C:\"); a shorter path gives false
    // without asking the system, and a network path ("\\s") is rejected by
    // the system.
    bool IsNTFS(const std::string& Path);

    // Adds the Everyone rule above to the access list of Path and writes it
    // back, through one handle of Path opened as the folder itself. True
    // when it was added, was already there, or Path has no access list;
    // false when Path is empty, missing, not a folder of its own (a link, or
    // a path that leads elsewhere: the cause goes to the run's log), or its
    // list cannot be read or written (then it keeps its old list).
    bool SetAccessRights(const std::string& Path);
};
