// Facts about the running program and its thread that several jobs need:
// where the program lies, the user's temporary folder, string values of an
// open registry key, and the message pump of a long step on the window's
// thread. Each is written once here; the jobs call these.
#pragma once
#include <windows.h>

#include <string>

namespace sys {

// The running program's full path; empty when the system cannot give it
// whole.
std::string ProgramFile();
// The folder of the running program, with its final backslash; empty when
// the system cannot give it.
std::string ProgramFolder();
// The user's temporary folder (GetTempPath), with its final backslash;
// empty when the system cannot give it.
std::string TempFolder();

enum class TRegRead { Ok, Missing, WrongType, Error };
// A string value (REG_SZ or REG_EXPAND_SZ, not expanded) of an open key,
// cut at its first zero. A missing value gives Missing, any other failure
// Error or WrongType; value is empty then.
TRegRead ReadRegString(HKEY key, const std::string& name, std::string& value);

enum class TKept { Rethrow, Leave };
// Dispatches every message waiting for this thread. A WM_QUIT is posted
// again for the main loop and ends the pump (false). With Rethrow, an
// exception a window procedure kept (system/KeptException.h) is thrown
// here, after the dispatch that kept it.
bool PumpMessages(TKept kept = TKept::Rethrow);

} // namespace sys
