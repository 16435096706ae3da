// The places where tests may step in: modal message boxes, the process exit
// of CriticalError, and a pause of the install between the directory tree
// and the copy. The program leaves them at their defaults.
#pragma once
#include <windows.h>
#include <functional>
#include <string>

// Shows a modal message box (MessageBoxA by default; a question with
// MB_YESNO is ui::AskYesNo, which Escape and the close box answer with IDNO)
// and returns its answer. flags are the MB_* flags of MessageBoxA.
using MessageBoxFn = std::function<int(HWND owner, const std::string& text,
                                       const std::string& caption, UINT flags)>;
extern MessageBoxFn MessageBoxSeam;

// Ends the process with the given exit code (ExitProcess by default). A
// replacement must not return: tests throw an exception from it.
using ProcessExitFn = std::function<void(UINT exitCode)>;
extern ProcessExitFn ProcessExitSeam;

// The message box every part of the program uses.
int ShowMessage(HWND owner, const std::string& text, const std::string& caption, UINT flags);

// The end-to-end tests' pause after the directory tree is made, for a test
// that changes the data folders from outside between the two steps. Only
// when the environment variable CORVANA_TEST_AFTER_TREE names a file: the
// install creates that file and waits (at most kAfterTreePauseMs) until a
// file of the same name with ".go" appended appears, then goes on. Nothing
// of the install's work depends on it.
inline constexpr char kAfterTreeVariable[] = "CORVANA_TEST_AFTER_TREE";
inline constexpr DWORD kAfterTreePauseMs = 30000;
void PauseAfterTreeSeam();
