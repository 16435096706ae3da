// Writing and starting the self-removal batch (SelfRemovalBatch.h).
//
// The batch removes the running program's own file, and only when that file
// is the installed setup.exe: a setup.exe started from anywhere else (a
// download folder, under another name) writes no batch. The batch goes into
// a fresh folder that only administrators can write (system/PrivateFolder.h),
// made in the Windows folder's "Temp" (where standard users cannot delete or
// rename what an administrator made), written as a new file; the command
// interpreter is started by its full path from the system folder, with /d,
// hidden, with the system folder as its working directory. Nothing of the
// user's temporary folder or of the application folder is consulted.
#pragma once
#include <windows.h>

#include <string>

#include "uninstall/SelfRemovalBatch.h"

namespace uninstall {

enum class SelfRemovalStatus {
    Started,        // written and started
    Written,        // written, not started (start = false)
    NotInstalled,   // the running file is not the installed setup.exe: nothing written
    PathTooLong,    // a path of the batch reaches 260 characters: nothing written
    FolderFailed,   // the batch's own folder cannot be made: nothing written
    CreateFailed,   // the batch file cannot be created: nothing written
    NoOemForm,      // a path has no form in the OEM code page, not even its
                    // short name: the batch file is deleted again, nothing started
    WriteFailed,    // the text could not be written whole
    StartFailed,    // written, but the command interpreter did not start
};
const char* SelfRemovalStatusText(SelfRemovalStatus s);

struct SelfRemovalResult {
    SelfRemovalStatus Status = SelfRemovalStatus::CreateFailed;
    std::string BatchPath;   // ANSI, as created
    std::string Text;        // the batch text as written (OEM code page)
    std::string CommandLine; // the command interpreter's command line (ANSI)
    DWORD Detail = 0;        // GetLastError of a failed step
};

// What the batch is made from.
struct SelfRemovalRequest {
    std::string ExePath;          // the running program's own file
    std::string InstallLocation;  // the installed application folder, from the uninstall entry
    std::string SystemDir;        // the system folder, ending with a backslash
    std::string WorkRoot;         // where the batch's folder is made, ending with a backslash
};

// For this process: its own file, the system folder, and the Windows
// folder's "Temp" as work root.
SelfRemovalRequest SelfRemovalRequestFor(const std::string& installLocation);

// The running file is the installed setup.exe: its name is "setup.exe" (in
// any letter case) and its folder is the install location.
bool IsInstalledSetup(const std::string& exePath, const std::string& installLocation);

// path (ANSI code page) in the OEM code page; false when a character of it
// has no exact counterpart there.
bool AnsiToOem(const std::string& ansi, std::string& oem);

// Writes the batch and, when start is set, starts it; does not wait for it.
// A path that cannot be written in the OEM code page is written as the short
// (8.3) form of its folder followed by its file name.
SelfRemovalResult ScheduleSelfRemoval(const SelfRemovalRequest& request, bool start = true);

} // namespace uninstall
