// A small automation helper that drives a Windows program from another
// process, the way a user would: start it, find its window by the title, read
// the texts of its controls, click buttons, read and answer message boxes,
// take screenshots. Everything that waits takes a timeout in milliseconds and
// gives up when it runs out.
//
// Texts cross the process boundary as UTF-16 (the W messages); the helper
// hands them out in the ANSI code page, like the programs it drives use.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

std::string Narrow(const std::wstring& w);
std::wstring Widen(const std::string& s);

// Milliseconds since an arbitrary start, monotonic.
double NowMs();

// Calls cond every stepMs until it answers true (true) or timeoutMs pass
// (false). cond is called at least once. Every look at another program's
// windows is a request to the window system (under Wine a round trip
// through the wineserver the program itself needs): the drivers look every
// 100 ms.
bool WaitUntil(const std::function<bool()>& cond, DWORD timeoutMs, DWORD stepMs = 100);

// ---------------------------------------------------------------- processes

// A started program. The destructor ends a program that is still running.
class Process {
public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts exePath with the given argument text (appended after the quoted
    // program path), in workDir (empty: the program's own folder). false with
    // a reason in Error() when the start fails.
    bool Start(const std::string& exePath, const std::string& args,
               const std::string& workDir = std::string());

    DWORD Pid() const { return pi_.dwProcessId; }
    HANDLE Handle() const { return pi_.hProcess; }
    bool Started() const { return pi_.hProcess != nullptr; }
    bool Running() const;

    // Waits for the program to end. true with the exit code when it ended in
    // time; false when it still runs (it is left running).
    bool WaitExit(DWORD timeoutMs, DWORD* exitCode = nullptr);

    // Ends the program (TerminateProcess) and waits for it briefly.
    void Kill();

    const std::string& Error() const { return error_; }
    // Milliseconds (NowMs) at which CreateProcess was called.
    double StartedAtMs() const { return startedAt_; }

private:
    PROCESS_INFORMATION pi_ = {};
    std::string error_;
    double startedAt_ = 0;
};

// ---------------------------------------------------------------- windows

std::string ClassOf(HWND h);
// WM_GETTEXT through SendMessageTimeoutW (does not hang on a busy program).
std::string TextOf(HWND h);
bool IsShown(HWND h);          // IsWindowVisible: the window and all its parents
bool IsEnabledWindow(HWND h);  // IsWindowEnabled
int ControlId(HWND h);         // GetDlgCtrlID

// Top-level windows of the process, in z-order.
std::vector<HWND> TopWindows(DWORD pid);

// The first top-level window of the process whose title equals title; with
// mustBeVisible only a visible one. null after timeoutMs.
HWND FindTopWindow(DWORD pid, const std::string& title, DWORD timeoutMs,
                   bool mustBeVisible = true);

// Every descendant window of parent (children, grandchildren ...).
std::vector<HWND> Descendants(HWND parent);

// A descendant by its text, optionally restricted to a window class
// (compared without case). null when none.
HWND FindByText(HWND root, const std::string& text, const char* className = nullptr);

// A descendant by its control ID (GetDlgCtrlID). null when none.
HWND FindById(HWND root, int id);

// Maps a designer name ("Btn1", "Pg0", "Sys" ...) to the control ID the
// program gives that control. Set by the code that knows the program (the
// tests of setup.exe install the table of the wizard's control IDs).
using NameToIdFn = std::function<int(const std::string& designerName)>;
void SetNameResolver(NameToIdFn fn);

// A descendant by designer name: first through the window property
// "DesignName" when the program sets one (a global atom holding the name),
// then through the installed name resolver. null when none.
HWND FindByName(HWND root, const std::string& designerName);

// Waits until FindByName finds the control and it is visible.
HWND WaitVisibleByName(HWND root, const std::string& designerName, DWORD timeoutMs);

// The visible top-level windows ("class \"title\"") the process showed while
// it was watched: polls every 10 ms until it ends or watchMs pass.
std::vector<std::string> WatchWindows(Process& p, unsigned watchMs);

// ---------------------------------------------------------------- list boxes

// Rows of a LISTBOX (LBS_HASSTRINGS), read with LB_GETCOUNT / LB_GETTEXTLEN /
// LB_GETTEXT sent as W messages into a wide buffer.
std::vector<std::string> ListRows(HWND listbox);

// ---------------------------------------------------------------- input

// Clicks a button like a user: refuses (false) when the button is hidden or
// disabled; otherwise posts BM_CLICK, so a handler that opens a modal box
// does not block the caller.
bool Click(HWND button);
// Clicks a button and returns once the program has handled the click: the
// click is sent, not posted, so only for buttons whose handler opens no
// modal box. false when the button is hidden or disabled, or the program
// did not finish the click within timeoutMs.
bool ClickAndWait(HWND button, DWORD timeoutMs);
// The same through posted mouse messages (button down and up at its centre).
bool ClickMouse(HWND button);
// Asks a top-level window to close as its close box does (WM_SYSCOMMAND
// SC_CLOSE, posted).
bool PressCloseBox(HWND topLevel);

// ---------------------------------------------------------------- message boxes

// Visible dialog windows (class "#32770") of the process.
std::vector<HWND> MessageBoxes(DWORD pid);
// Waits for one; null after timeoutMs.
HWND WaitMessageBox(DWORD pid, DWORD timeoutMs);
// The message of a message box: the texts of its Static children that have
// text, joined with "\n".
std::string MessageBoxText(HWND dlg);
// Presses the box's button with this caption ("OK", "&Yes" or "Yes" ...;
// ampersands are ignored when comparing). false when there is none.
bool PressDialogButton(HWND dlg, const std::string& caption);

// ---------------------------------------------------------------- screenshots

// Saves the screen (window null) or the screen area of a window, frame
// included, to a 24-bit BMP file. false when the capture or the write fails.
bool SaveScreenshot(HWND window, const std::string& bmpPath);

// ---------------------------------------------------------------- paths and files

// A Linux path as Wine's drive Z: sees it: "/a/b" -> "Z:\a\b". A path that
// already has a drive letter is returned with its slashes turned round.
std::string WinePath(const std::string& path);
// The folder part of a path, with a trailing backslash.
std::string DirOf(const std::string& path);
// Creates a folder and its parents. true when it exists afterwards.
bool MakeDirs(const std::string& dir);
bool FileExists(const std::string& path);
// true when a file or a folder stands at path
bool PathExists(const std::string& path);
// Writes text into path (parent folders made, an existing file replaced),
// then sets the attributes when non-zero.
bool WriteText(const std::string& path, const std::string& text, DWORD attributes = 0);
// A file's bytes; "<missing>" when it cannot be opened.
std::string ReadText(const std::string& path);
// The names in a folder, sorted, without "." and ".."; empty when none.
std::vector<std::string> Entries(const std::string& folder);
// Copies a file (replacing the target). false with the Windows error in
// *error when that fails.
bool CopyFileTo(const std::string& from, const std::string& to, std::string* error = nullptr);

} // namespace e2e
