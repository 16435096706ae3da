// The two places where tests may step in: modal message boxes, and the
// process exit of CriticalError. The program leaves both at their defaults.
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
