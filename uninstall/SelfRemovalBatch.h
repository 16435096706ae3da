// The self-removal batch (plain C++): the text of "_del.bat", which deletes
// the uninstaller's own executable once its process has ended.
//
// A running program cannot delete its own file, so at the end of an
// uninstall the wizard writes this batch into the user's temporary folder,
// starts it hidden with the temporary folder as its working directory (so
// that it does not hold the application folder it must remove), and
// closes. Lines, each ending with CR LF except the last, which ends the
// file:
//
//   set corvana_tries=0
//   :Repeat
//   attrib -r "<target>"                    a read-only copy would never go
//   del "<target>"
//   if not exist "<target>" goto Removed
//   set /a corvana_tries=corvana_tries+1
//   if %corvana_tries% geq 60 goto Removed  give up after about a minute
//   ping -n 2 127.0.0.1 >nul                about one second between tries
//   goto Repeat
//   :Removed
//   rmdir "<folder>"                        goes only when it is empty
//   del "<batch>" /Q                        the batch deletes itself
//
// Every path is in double quotation marks; a percent sign in a path is
// written doubled, so that the command interpreter reads it as itself. The
// command interpreter reads the file in the OEM code page: the texts given
// here must already be in it (SelfRemoval.h does that).
#pragma once
#include <string>

namespace uninstall {

// The three paths of the batch.
struct SelfRemovalPaths {
    std::string Target;       // executable folder + "setup.exe" (the fixed name)
    std::string DirToRemove;  // executable folder without its trailing backslash
    std::string BatchPath;    // temporary folder + "_del.bat"
};

// Each path of the batch must stay shorter than this (the platform's path
// buffer of 260 characters with its terminating zero).
inline constexpr size_t kBatchPathLimit = 260;
inline constexpr char kBatchFileName[] = "_del.bat";
inline constexpr char kTargetFileName[] = "setup.exe";
// Tries to delete the target before the batch gives up, one second apart.
inline constexpr int kBatchTries = 60;

// Forms the paths from the executable folder and the temporary folder, both
// ending with a backslash. A folder that is a drive root ("C:\") gives the
// folder to remove "C:", whose removal fails harmlessly.
SelfRemovalPaths FormSelfRemovalPaths(const std::string& exeDir, const std::string& tempDir);

// True when every path is shorter than kBatchPathLimit.
bool FitsPathLimit(const SelfRemovalPaths& paths);

// The whole text of the batch, as above.
std::string SelfRemovalBatchText(const SelfRemovalPaths& paths);

} // namespace uninstall
