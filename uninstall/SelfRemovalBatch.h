// The self-removal batch (plain C++): the text of "_del.bat", which deletes
// the uninstaller's own executable once its process has ended.
//
// A running program cannot delete its own file, so at the end of an
// uninstall the wizard writes this batch and starts it hidden, then closes.
// The batch runs with administrator rights, so nothing in it may be found
// through a folder that a standard user can write: it uses only commands
// built into the command interpreter, and the one program it starts (ping,
// as a one-second pause) by its full path in the system folder. The batch
// lies in a fresh folder of its own that only administrators can write
// (SelfRemoval.h), never under a fixed name in the user's temporary folder.
// Lines, each ending with CR LF except the last, which ends the file:
//
//   set corvana_tries=0
//   :Repeat
//   del /f /q "<target>"                    /f: a read-only copy goes too
//   if not exist "<target>" goto Removed
//   set /a corvana_tries=corvana_tries+1
//   if %corvana_tries% geq 60 goto Removed  give up after about a minute
//   "<system>\ping.exe" -n 2 127.0.0.1 >nul about one second between tries
//   goto Repeat
//   :Removed
//   rmdir "<folder>"                        goes only when it is empty
//   del /f /q "<batch>" & rmdir "<batch folder>"
//                                           the batch deletes itself and its
//                                           folder (one line: read before the
//                                           file goes)
//
// Every path is in double quotation marks; a percent sign in a path is
// written doubled, so that the command interpreter reads it as itself. The
// command interpreter reads the file in the OEM code page: the texts given
// here must already be in it (SelfRemoval.h does that).
#pragma once
#include <string>

namespace uninstall {

// The paths of the batch.
struct SelfRemovalPaths {
    std::string Target;       // the running executable's own file (the installed setup.exe)
    std::string DirToRemove;  // its folder without the trailing backslash
    std::string BatchPath;    // batch folder + "_del.bat"
    std::string BatchFolder;  // the batch's own fresh folder, without the trailing backslash
    std::string Ping;         // system folder + "ping.exe"
};

// Each path of the batch must stay shorter than this (the platform's path
// buffer of 260 characters with its terminating zero).
inline constexpr size_t kBatchPathLimit = 260;
inline constexpr char kBatchFileName[] = "_del.bat";
// Tries to delete the target before the batch gives up, one second apart.
inline constexpr int kBatchTries = 60;

// Forms the paths from the executable's full path, the batch's folder and
// the system folder (both folders ending with a backslash). An executable
// in a drive root ("C:\setup.exe") gives the folder to remove "C:", whose
// removal fails harmlessly.
SelfRemovalPaths FormSelfRemovalPaths(const std::string& exePath, const std::string& batchFolder,
                                      const std::string& systemDir);

// True when every path is shorter than kBatchPathLimit.
bool FitsPathLimit(const SelfRemovalPaths& paths);

// The whole text of the batch, as above.
std::string SelfRemovalBatchText(const SelfRemovalPaths& paths);

// The command line that runs the batch: cmd.exe by its full path, without
// the AutoRun commands of the registry (/d), with the command extensions on
// and delayed expansion off whatever the registry says. cmdExe and batch
// must hold no percent sign (a command line has no way to quote one).
std::string SelfRemovalCommandLine(const std::string& cmdExe, const std::string& batch);

} // namespace uninstall
