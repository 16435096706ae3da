// Writing and starting the self-removal batch (SelfRemovalBatch.h).
#pragma once
#include <windows.h>

#include <string>

#include "uninstall/SelfRemovalBatch.h"

namespace uninstall {

enum class SelfRemovalStatus {
    Started,       // written and started
    Written,       // written, not started (start = false)
    PathTooLong,   // a path of the batch reaches 260 characters: nothing written
    CreateFailed,  // the batch file cannot be created: nothing written
    NoOemForm,     // a path has no form in the OEM code page, not even its
                   // short name: the batch file is deleted again, nothing started
    WriteFailed,   // the text could not be written whole
    StartFailed,   // written, but the command interpreter did not start
};
const char* SelfRemovalStatusText(SelfRemovalStatus s);

struct SelfRemovalResult {
    SelfRemovalStatus Status = SelfRemovalStatus::CreateFailed;
    std::string BatchPath;   // ANSI, as created
    std::string Text;        // the batch text as written (OEM code page)
    DWORD Detail = 0;        // GetLastError of a failed step
};

// path (ANSI code page) in the OEM code page; false when a character of it
// has no exact counterpart there.
bool AnsiToOem(const std::string& ansi, std::string& oem);

// Writes "_del.bat" into tempDir for the executable folder exeDir (both
// ending with a backslash) and, when start is set, starts it hidden with
// tempDir as its working directory; does not wait for it. A path that
// cannot be written in the OEM code page is written as the short (8.3) form
// of its folder followed by the fixed file name.
SelfRemovalResult ScheduleSelfRemoval(const std::string& exeDir, const std::string& tempDir,
                                      bool start = true);

} // namespace uninstall
