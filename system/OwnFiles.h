// The program's own files, held from the moment they are trusted until they
// have been copied into the application folder.
//
// setup.exe starts from a folder that a standard user may write (a download
// folder), and the install copies setup.exe and UnzDll.dll from there into
// the application folder, from where the uninstall entry later starts
// setup.exe with administrator rights. A running program's file and a
// loaded library can still be renamed away on Windows and another file put
// in their place, so copying by path could copy someone else's program. So
// setup.exe opens its own file at start-up, sharing it for reading only
// (nobody may write, delete or rename it while it runs), and the copy reads
// from that handle; UnzDll.dll is copied from the handle under which its
// digest was checked (archive/VerifiedLibrary.h), which is held as long.
#pragma once
#include <windows.h>

#include <string>

#include "system/UniqueHandle.h"

namespace sys {

// Opens path for reading, sharing it for reading only: while the handle is
// held nobody can write, delete or rename the file. Empty when it cannot be
// opened so (also when someone holds it open for writing).
TFileHandle HoldForReading(const std::string& path);

// Opens the running program's own file for reading, read sharing only, and
// holds it until the process ends. false when it cannot be opened so (then
// nothing is held and the own-file copy fails).
bool HoldOwnExecutable();
// The held handle of the own file; null before HoldOwnExecutable or when it
// failed.
HANDLE OwnExecutableHandle();

// Copies the whole content of the held file h (read from its start) over
// target, as WriteFileOver does: an existing target is replaced even when it
// is read-only or hidden, the copy keeps h's last-write time, and a failure
// leaves the old target as it was. false with GetLastError set.
bool CopyHeldFile(HANDLE h, const std::string& target);

} // namespace sys
