// The run's log: a plain-text file "Corvana II Setup.log" in the Windows
// folder, replaced by every run that has a job (install, uninstall,
// repair). The program runs with administrator rights, so the log goes where
// only administrators can create a name: in the user's temporary folder a
// standard user could plant a link under the fixed name and have the
// program write (or empty) a file of their choice. An existing entry of
// that name is opened without following a link and used only when it is a
// plain file with no second name (hard link); otherwise there is no log. It tells what the run did and, above all, why it
// stopped: every folder created, file placed or removed, registry value
// written, registration and its result, and every critical code with the
// operation, path and system error behind it. Message boxes stay as they
// are; the log is for the curious and for support.
//
// Line format: "hh:mm:ss.mmm <text>", CR LF, ANSI code page.
//
// Until OpenRunLog is called (in-process tests, a run without a job),
// RunLog writes nothing. Safe to call from any thread.
#pragma once
#include <windows.h>

#include <string>

namespace sys {

// The file name inside the Windows folder.
inline constexpr char kRunLogName[] = "Corvana II Setup.log";

// Creates (replaces) the log in the Windows folder and writes its first
// line. false when it cannot be made; the run goes on without it.
bool OpenRunLog(const std::string& firstLine);
// The log's place: the Windows folder + kRunLogName.
std::string RunLogDefaultPath();
// Opens the log at path instead (tests).
bool OpenRunLogAt(const std::string& path, const std::string& firstLine);
// Closes the log (the end of the run).
void CloseRunLog();
// The path of the open log; empty when none.
std::string RunLogPath();

// Appends one line.
void RunLog(const std::string& text);

// "error 5: Access is denied." for a system error code ("error 0" alone
// when the system has no text for it).
std::string SystemErrorText(DWORD error);

// "0x8007000E": a status or result code as eight upper-case hexadecimal
// digits. (Formatted by hand: the C library's printf family would bring the
// mingw runtime's whole formatter, some 25 KB, into setup.exe for this.)
std::string HexCode(DWORD code);

} // namespace sys
