/*
 * Implements the out-of-process automation helpers that the end-to-end tests use to drive a
 * program as a user would. Process starts the program and records its pid, which TopWindows,
 * FindTopWindow, WatchWindows and the message-box helpers use to pick that program's windows out
 * of the desktop. The search helpers walk a window's descendants and match by class, text, control
 * ID or designer name; FindByName asks the resolver set through SetNameResolver only when no
 * window property matches. Texts are read with timed W messages and narrowed to the ANSI code
 * page. The file helpers at the end convert paths for Wine and read, write and list files for the
 * tests' checks.
 */
#include "automation/Automation.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

namespace e2e {

namespace {
// Sending to a program that is stuck must not hang the driver.
const UINT kSendTimeoutMs = 3000;

// SendMessageTimeoutW returns 0 both on timeout and on failure, so a real result of 0 cannot be
// told from a failed send without ok. On failure, callers get 0 as the result.
LRESULT SendW(HWND h, UINT msg, WPARAM w, LPARAM l, bool* ok = nullptr) {
    DWORD_PTR result = 0;
    LRESULT r = SendMessageTimeoutW(h, msg, w, l, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                                    kSendTimeoutMs, &result);
    if (ok) *ok = r != 0;
    return r ? (LRESULT)result : 0;
}

std::string Lower(std::string s) {
    // The cast to unsigned char keeps bytes above 0x7F from reaching tolower as negative values,
    // which would be undefined.
    for (char& c : s) c = (char)std::tolower((unsigned char)c);
    return s;
}

std::string WithoutAmpersands(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '&') out += c;
    return out;
}
} // namespace

std::string Narrow(const std::wstring& w) {
    // Empty input returns early because a zero-length conversion makes the API fail and return 0.
    if (w.empty()) return std::string();
    // The first call passes no buffer and only measures the output length. The second call fills a
    // string of exactly that size.
    int n = WideCharToMultiByte(CP_ACP, 0, w.data(), (int)w.size(), nullptr, 0, nullptr, nullptr);
    std::string s(n, '\0');
    WideCharToMultiByte(CP_ACP, 0, w.data(), (int)w.size(), &s[0], n, nullptr, nullptr);
    return s;
}

std::wstring Widen(const std::string& s) {
    if (s.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_ACP, 0, s.data(), (int)s.size(), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, s.data(), (int)s.size(), &w[0], n);
    return w;
}

double NowMs() {
    // The counter frequency is queried once, on the first call, and kept in a function-local
    // static.
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return (double)c.QuadPart * 1000.0 / (double)freq.QuadPart;
}

// The condition is tested before the deadline on every turn, so one more call follows the last
// sleep. For example, timeoutMs 250 and stepMs 100 call cond at about 0, 100, 200 and 300 ms, then
// return false.
bool WaitUntil(const std::function<bool()>& cond, DWORD timeoutMs, DWORD stepMs) {
    const double end = NowMs() + timeoutMs;
    for (;;) {
        if (cond()) return true;
        if (NowMs() >= end) return false;
        Sleep(stepMs);
    }
}

// ---------------------------------------------------------------- Process

Process::~Process() {
    // A program still alive when the Process goes out of scope is killed first, and only then are
    // both handles closed.
    if (Running()) Kill();
    if (pi_.hProcess) CloseHandle(pi_.hProcess);
    if (pi_.hThread) CloseHandle(pi_.hThread);
}

bool Process::Start(const std::string& exePath, const std::string& args,
                    const std::string& workDir) {
    error_.clear();
    // A non-null process handle means Start already ran, so each Process object starts at most one
    // program.
    if (pi_.hProcess) {
        error_ = "process already started";
        return false;
    }
    std::string cmd = "\"" + exePath + "\"";
    if (!args.empty()) cmd += " " + args;
    // If no working folder is given and exePath has no separator, dir is empty and the new process
    // inherits the caller's folder.
    std::string dir = workDir.empty() ? DirOf(exePath) : workDir;
    std::wstring wcmd = Widen(cmd), wexe = Widen(exePath), wdir = Widen(dir);
    // The command line is copied into a mutable buffer because CreateProcessW may write into the
    // buffer it is given.
    std::vector<wchar_t> buf(wcmd.begin(), wcmd.end());
    buf.push_back(L'\0');
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    startedAt_ = NowMs();
    if (!CreateProcessW(wexe.c_str(), buf.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        wdir.empty() ? nullptr : wdir.c_str(), &si, &pi_)) {
        error_ = "CreateProcess(" + cmd + ") failed with error " + std::to_string(GetLastError());
        // On failure pi_ is reset to zero, so Started() stays false and a later Start is allowed.
        pi_ = {};
        return false;
    }
    return true;
}

bool Process::Running() const {
    // A zero-timeout wait that times out means the process has not ended yet.
    return pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT;
}

bool Process::WaitExit(DWORD timeoutMs, DWORD* exitCode) {
    if (!pi_.hProcess) return false;
    // Either a timeout or a failed wait returns false, and the exit code is read only after the
    // process has ended.
    if (WaitForSingleObject(pi_.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    if (exitCode) *exitCode = code;
    return true;
}

void Process::Kill() {
    if (!pi_.hProcess) return;
    // Termination is asynchronous, so the short wait gives the process time to end before its
    // handle is used again or closed.
    TerminateProcess(pi_.hProcess, 0xDEAD);
    WaitForSingleObject(pi_.hProcess, 5000);
}

// ---------------------------------------------------------------- windows

std::string ClassOf(HWND h) {
    wchar_t buf[256];
    int n = GetClassNameW(h, buf, 256);
    // GetClassNameW returns 0 on failure. That becomes an empty string.
    return Narrow(std::wstring(buf, n > 0 ? n : 0));
}

std::string TextOf(HWND h) {
    bool ok = false;
    LRESULT len = SendW(h, WM_GETTEXTLENGTH, 0, 0, &ok);
    // Texts are read in two steps: first the length, then a buffer one longer for the terminator.
    // A failed send or a zero length yields "".
    if (!ok || len <= 0) return std::string();
    std::vector<wchar_t> buf((size_t)len + 1, L'\0');
    LRESULT got = SendW(h, WM_GETTEXT, (WPARAM)buf.size(), (LPARAM)buf.data(), &ok);
    if (!ok || got <= 0) return std::string();
    // The text may change between the two sends, so the copy is capped at the smaller of the two
    // counts.
    return Narrow(std::wstring(buf.data(), std::min<size_t>((size_t)got, (size_t)len)));
}

bool IsShown(HWND h) { return h && IsWindowVisible(h); }
bool IsEnabledWindow(HWND h) { return h && IsWindowEnabled(h); }
int ControlId(HWND h) { return GetDlgCtrlID(h); }

namespace {
struct TopSearch {
    DWORD pid;
    std::vector<HWND> found;
};
// Enumeration covers every top-level window on the desktop. Only those whose owning process id
// equals pid are kept, and TRUE keeps the enumeration going.
BOOL CALLBACK CollectTop(HWND h, LPARAM p) {
    auto* s = reinterpret_cast<TopSearch*>(p);
    DWORD owner = 0;
    GetWindowThreadProcessId(h, &owner);
    if (owner == s->pid) s->found.push_back(h);
    return TRUE;
}
BOOL CALLBACK CollectChild(HWND h, LPARAM p) {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
    return TRUE;
}
} // namespace

std::vector<HWND> TopWindows(DWORD pid) {
    // EnumWindows reports windows in z-order, so found keeps that order.
    TopSearch s{pid, {}};
    EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND FindTopWindow(DWORD pid, const std::string& title, DWORD timeoutMs, bool mustBeVisible) {
    HWND result = nullptr;
    WaitUntil(
        [&] {
            // The top-level list is read again on every poll, so windows created after the wait
            // began are also seen.
            for (HWND h : TopWindows(pid)) {
                if (mustBeVisible && !IsWindowVisible(h)) continue;
                // the window's own title, read without sending it a message
                // (a program still starting up answers messages late)
                wchar_t buf[512];
                int n = GetWindowTextW(h, buf, 512);
                if (Narrow(std::wstring(buf, n > 0 ? n : 0)) == title) {
                    result = h;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    // If nothing matched before the timeout, result is still null.
    return result;
}

std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> all;
    // EnumChildWindows also visits grandchildren, so the list is flat and in the order the window
    // system reports them.
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&all));
    return all;
}

HWND FindByText(HWND root, const std::string& text, const char* className) {
    for (HWND h : Descendants(root)) {
        // Both class names are lowered, so "Button" matches "button".
        if (className && Lower(ClassOf(h)) != Lower(className)) continue;
        if (TextOf(h) == text) return h;
    }
    return nullptr;
}

HWND FindById(HWND root, int id) {
    for (HWND h : Descendants(root))
        if (GetDlgCtrlID(h) == id) return h;
    return nullptr;
}

namespace {
NameToIdFn& Resolver() {
    // This is a function-local static that holds no function until SetNameResolver is called.
    // FindByName tests it before calling it.
    static NameToIdFn fn;
    return fn;
}
// The program may mark a control with the property "DesignName" whose value
// is a global atom holding the designer name.
std::string NameProperty(HWND h) {
    HANDLE v = GetPropW(h, L"DesignName");
    if (!v) return std::string();
    wchar_t buf[256];
    // The property's handle value carries the atom number, so it is cast down to ATOM and looked
    // up in the global atom table.
    UINT n = GlobalGetAtomNameW((ATOM)(UINT_PTR)v, buf, 256);
    return Narrow(std::wstring(buf, n));
}
} // namespace

void SetNameResolver(NameToIdFn fn) { Resolver() = std::move(fn); }

HWND FindByName(HWND root, const std::string& designerName) {
    std::vector<HWND> all = Descendants(root);
    // The property is checked across all descendants before the resolver is asked, so a window
    // property wins over a control ID.
    for (HWND h : all)
        if (NameProperty(h) == designerName) return h;
    if (Resolver()) {
        int id = Resolver()(designerName);
        // An ID of 0 means the resolver does not know the name, so no ID search is made.
        if (id != 0)
            for (HWND h : all)
                if (GetDlgCtrlID(h) == id) return h;
    }
    return nullptr;
}

HWND WaitVisibleByName(HWND root, const std::string& designerName, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            found = FindByName(root, designerName);
            return found && IsWindowVisible(found);
        },
        timeoutMs);
    // Visibility is checked again here because the last poll may have found the control while it
    // was still hidden.
    return found && IsWindowVisible(found) ? found : nullptr;
}

std::vector<std::string> WatchWindows(Process& p, unsigned watchMs) {
    std::vector<std::string> seen;
    WaitUntil(
        [&] {
            // Each poll records every visible top-level window of the process under its class and
            // text. A linear search keeps entries unique in first-seen order.
            for (HWND h : TopWindows(p.Pid())) {
                if (!IsWindowVisible(h)) continue;
                std::string t = ClassOf(h) + " \"" + TextOf(h) + "\"";
                bool known = false;
                for (const std::string& s : seen) known = known || s == t;
                if (!known) seen.push_back(t);
            }
            // The watch ends as soon as the process has exited, or after watchMs.
            return !p.Running();
        },
        watchMs, 10);
    return seen;
}

// ---------------------------------------------------------------- list boxes

std::vector<std::string> ListRows(HWND listbox) {
    std::vector<std::string> rows;
    bool ok = false;
    LRESULT count = SendW(listbox, LB_GETCOUNT, 0, 0, &ok);
    if (!ok || count <= 0) return rows;
    // A row whose length or text cannot be read is stored as an empty string. This keeps each
    // index in rows equal to the list box position.
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT len = SendW(listbox, LB_GETTEXTLEN, (WPARAM)i, 0, &ok);
        if (!ok || len == LB_ERR || len < 0) {
            rows.emplace_back();
            continue;
        }
        std::vector<wchar_t> buf((size_t)len + 1, L'\0');
        LRESULT got = SendW(listbox, LB_GETTEXT, (WPARAM)i, (LPARAM)buf.data(), &ok);
        if (!ok || got == LB_ERR || got < 0) got = 0;
        rows.push_back(Narrow(std::wstring(buf.data(), std::min<size_t>((size_t)got, (size_t)len))));
    }
    return rows;
}

// ---------------------------------------------------------------- input

bool Click(HWND button) {
    // A posted click returns before the program handles it, so true means only that the message
    // was queued.
    if (!IsShown(button) || !IsEnabledWindow(button)) return false;
    return PostMessageW(button, BM_CLICK, 0, 0) != 0;
}

bool ClickAndWait(HWND button, DWORD timeoutMs) {
    if (!IsShown(button) || !IsEnabledWindow(button)) return false;
    DWORD_PTR result = 0;
    // Unlike SendW, this send does not use SMTO_ABORTIFHUNG. It waits up to timeoutMs for the
    // handler to finish.
    return SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_BLOCK, timeoutMs, &result) != 0;
}

bool ClickMouse(HWND button) {
    if (!IsShown(button) || !IsEnabledWindow(button)) return false;
    RECT r;
    GetClientRect(button, &r);
    // Coordinates are client-relative. An 80 by 24 button is clicked at (40, 12).
    LPARAM at = MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
    // Because of the short-circuit, the button-up message is posted only if the button-down
    // message was queued.
    return PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, at) &&
           PostMessageW(button, WM_LBUTTONUP, 0, at);
}

bool PressCloseBox(HWND topLevel) {
    // IsWindow rejects a handle whose window has already been destroyed, so nothing is posted to
    // it.
    if (!IsWindow(topLevel)) return false;
    return PostMessageW(topLevel, WM_SYSCOMMAND, SC_CLOSE, 0) != 0;
}

// ---------------------------------------------------------------- message boxes

std::vector<HWND> MessageBoxes(DWORD pid) {
    std::vector<HWND> boxes;
    for (HWND h : TopWindows(pid))
        if (IsWindowVisible(h) && ClassOf(h) == "#32770") boxes.push_back(h);
    return boxes;
}

HWND WaitMessageBox(DWORD pid, DWORD timeoutMs) {
    HWND box = nullptr;
    WaitUntil(
        [&] {
            std::vector<HWND> boxes = MessageBoxes(pid);
            // The first box in z-order is returned when more than one is shown.
            box = boxes.empty() ? nullptr : boxes.front();
            return box != nullptr;
        },
        timeoutMs);
    return box;
}

std::string MessageBoxText(HWND dlg) {
    std::string text;
    for (HWND h : Descendants(dlg)) {
        // Static children are joined in enumeration order. A static with no text adds no empty
        // line.
        if (Lower(ClassOf(h)) != "static") continue;
        std::string t = TextOf(h);
        if (t.empty()) continue;
        if (!text.empty()) text += "\n";
        text += t;
    }
    return text;
}

bool PressDialogButton(HWND dlg, const std::string& caption) {
    // Both captions lose their ampersands and are lowered, so "&Yes", "Yes" and "yes" all compare
    // equal.
    const std::string want = Lower(WithoutAmpersands(caption));
    for (HWND h : Descendants(dlg)) {
        if (Lower(ClassOf(h)) != "button") continue;
        if (Lower(WithoutAmpersands(TextOf(h))) != want) continue;
        // The dialog manager turns the command into the box's answer; a
        // posted WM_COMMAND works even while the box is not in the
        // foreground.
        return PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), BN_CLICKED),
                            (LPARAM)h) != 0;
    }
    return false;
}

// ---------------------------------------------------------------- screenshots

bool SaveScreenshot(HWND window, const std::string& bmpPath) {
    RECT r;
    if (window) {
        if (!GetWindowRect(window, &r)) return false;
    } else {
        // The virtual screen spans all monitors, and its origin can be negative when a monitor
        // lies left of or above the primary one.
        r.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
        r.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        r.right = r.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
        r.bottom = r.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    }
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;

    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // A positive height makes the DIB bottom-up, so its rows can be written to the file unchanged.
    bi.bmiHeader.biHeight = h;  // bottom-up, as a BMP file stores it
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (mem && dib) {
        HGDIOBJ old = SelectObject(mem, dib);
        // CAPTUREBLT also captures layered windows on top of the area.
        ok = BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY | CAPTUREBLT) != 0;
        // GdiFlush makes sure the blit has finished writing into the section's bits before they
        // are read.
        GdiFlush();
        SelectObject(mem, old);
    }
    // BMP rows are padded to a multiple of 4 bytes. With w = 5, 15 bytes round up to 16.
    const DWORD stride = ((DWORD)w * 3 + 3) & ~3u;
    const DWORD imageSize = stride * (DWORD)h;
    if (ok) {
        BITMAPFILEHEADER fh = {};
        fh.bfType = 0x4D42;  // "BM"
        fh.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
        fh.bfSize = fh.bfOffBits + imageSize;
        BITMAPINFOHEADER ih = bi.bmiHeader;
        ih.biSizeImage = imageSize;
        // The file is written only when the capture succeeded: the file header, then the info
        // header, then the pixel rows.
        FILE* f = _wfopen(Widen(bmpPath).c_str(), L"wb");
        ok = f && fwrite(&fh, sizeof fh, 1, f) == 1 && fwrite(&ih, sizeof ih, 1, f) == 1 &&
             fwrite(bits, 1, imageSize, f) == imageSize;
        // A failed close counts as a failed write, because buffered data may not have reached the
        // file.
        if (f && fclose(f) != 0) ok = false;
    }
    // The GDI objects are freed on every path that got this far, whether the capture or write
    // succeeded or not.
    if (dib) DeleteObject(dib);
    if (mem) DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok;
}

// ---------------------------------------------------------------- paths and files

std::string WinePath(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '/', '\\');
    // "C:/x" becomes "C:\x", and "/tmp/a" becomes "Z:\tmp\a".
    if (p.size() >= 2 && p[1] == ':') return p;
    return "Z:" + p;
}

std::string DirOf(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos) return std::string();
    // The separator is kept, so "a\b.exe" gives "a\". A path with no separator gives "".
    return path.substr(0, cut + 1);
}

bool MakeDirs(const std::string& dir) {
    std::string d = dir;
    while (!d.empty() && (d.back() == '\\' || d.back() == '/')) d.pop_back();
    if (d.empty()) return false;
    DWORD a = GetFileAttributesW(Widen(d).c_str());
    // An existing path succeeds only if it is a folder. An existing file with that name makes the
    // call fail.
    if (a != INVALID_FILE_ATTRIBUTES) return (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
    size_t cut = d.find_last_of("\\/");
    // Parents are created first. The cut > 2 check stops the recursion at the drive: "C:\a\b"
    // recurses into "C:\a", but not into "C:".
    if (cut != std::string::npos && cut > 2) MakeDirs(d.substr(0, cut));
    // The result of CreateDirectoryW is not checked; the attribute test below decides success, so
    // a folder made concurrently also counts.
    CreateDirectoryW(Widen(d).c_str(), nullptr);
    a = GetFileAttributesW(Widen(d).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::string& path) {
    DWORD a = GetFileAttributesW(Widen(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathExists(const std::string& path) {
    return GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WriteText(const std::string& path, const std::string& text, DWORD attributes) {
    std::string dir = DirOf(path);
    // Missing parent folders are created before the file is opened.
    if (!dir.empty() && !MakeDirs(dir)) return false;
    // CREATE_ALWAYS truncates an existing file, and the handle is opened without sharing.
    HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD n = 0;
    // A short write counts as failure, as does a failed write.
    bool ok = WriteFile(h, text.data(), DWORD(text.size()), &n, nullptr) && n == text.size();
    CloseHandle(h);
    // Attributes are applied after the handle is closed. With the default of 0, they are left as
    // written.
    if (ok && attributes) ok = SetFileAttributesW(Widen(path).c_str(), attributes) != 0;
    return ok;
}

std::string ReadText(const std::string& path) {
    HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string s;
    char block[65536];
    DWORD n = 0;
    while (ReadFile(h, block, sizeof block, &n, nullptr) && n > 0) s.append(block, n);
    CloseHandle(h);
    return s;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    std::string f = folder;
    // A backslash is added only when the folder does not already end with one, before the "*"
    // pattern is appended.
    if (!f.empty() && f.back() != '\\') f += '\\';
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW(Widen(f + "*").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring n = d.cFileName;
        if (n != L"." && n != L"..") names.push_back(Narrow(n));
    } while (FindNextFileW(h, &d));
    FindClose(h);
    // Names are sorted byte-wise, so the order does not depend on the order the file system
    // returns them.
    std::sort(names.begin(), names.end());
    return names;
}

bool CopyFileTo(const std::string& from, const std::string& to, std::string* error) {
    // FALSE lets an existing target be overwritten.
    if (CopyFileW(Widen(from).c_str(), Widen(to).c_str(), FALSE)) return true;
    // The error text includes both paths and the GetLastError code, and is filled only when error
    // is non-null.
    if (error)
        *error = "copy " + from + " -> " + to + " failed with error " +
                 std::to_string(GetLastError());
    return false;
}

} // namespace e2e
