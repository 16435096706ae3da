// Fresh folders that only administrators can write.
//
// The elevated program must not write anything under a name that a standard
// user could have planted beforehand (a link, a file of theirs) nor into a
// folder whose entries a standard user could swap. So what it writes for a
// later step of its own (the self-removal batch) goes into a folder that it
// creates itself, under a name no one can guess, with an access list of its
// own that is not inherited from the parent: full control for SYSTEM and the
// Administrators group, nothing for anyone else. Creating a folder fails when
// anything (a folder, a file, a link) already has that name, so a name that
// was planted is never used: another fresh name is drawn.
#pragma once
#include <string>

namespace sys {

// The access list of such a folder, in the security descriptor language:
// protected (nothing inherited), SYSTEM and Administrators full control, for
// the folder, its subfolders and its files.
inline constexpr char kAdminOnlySddl[] = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

// 16 random hexadecimal digits from the system's random source; empty when
// it cannot give any.
std::string RandomHex16();

// Creates parent + prefix + 16 random hexadecimal digits as a new folder
// with the access list above; parent ends with a backslash. The new folder's
// path with a trailing backslash, or empty (GetLastError set) when none
// could be made in a few tries.
std::string CreateAdminOnlyFolder(const std::string& parent, const std::string& prefix);

} // namespace sys
