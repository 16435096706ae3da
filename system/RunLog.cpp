/*
 * Keeps one log file open behind a process-wide mutex: OpenRunLogAt opens and empties it and
 * writes a dated first line, RunLog appends time-stamped lines, and CloseRunLog drops it. Every
 * entry point takes g_lock before touching g_file or g_path; SystemErrorText and HexCode only
 * format codes and share no state.
 */
#include "system/RunLog.h"

#include <mutex>

#include "system/UniqueHandle.h"

namespace sys {

namespace {

std::mutex g_lock;
TFileHandle g_file;
std::string g_path;

// The caller holds g_lock; with no open file the line is dropped, and the write's result is not
// checked.
void WriteLineLocked(const std::string& text) {
    if (!g_file)
        return;
    SYSTEMTIME t;
    GetLocalTime(&t);
    char stamp[32];
    wsprintfA(stamp, "%02u:%02u:%02u.%03u ", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    std::string line = stamp + text + "\r\n";
    DWORD written = 0;
    WriteFile(g_file.get(), line.data(), DWORD(line.size()), &written, nullptr);
}

} // namespace

bool OpenRunLogAt(const std::string& path, const std::string& firstLine) {
    std::lock_guard<std::mutex> lock(g_lock);
    // opened as whatever is there, never through a link; emptied only once
    // it has shown to be a plain file of one name
    g_file.reset(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info = {};
    // A link, a folder or a file with a second name closes the handle and leaves no log;
    // SetEndOfFile at the fresh handle's position zero empties a file kept from an earlier run.
    if (!g_file || !GetFileInformationByHandle(g_file.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
        info.nNumberOfLinks != 1 || !SetEndOfFile(g_file.get())) {
        g_file.reset();
        g_path.clear();
        return false;
    }
    g_path = path;
    SYSTEMTIME t;
    GetLocalTime(&t);
    char date[32];
    wsprintfA(date, "%04u-%02u-%02u", t.wYear, t.wMonth, t.wDay);
    WriteLineLocked(std::string("log of ") + date + ": " + firstLine);
    return true;
}

std::string RunLogDefaultPath() {
    char windows[MAX_PATH + 1];
    UINT n = GetSystemWindowsDirectoryA(windows, sizeof windows);
    // The call returns the needed size when the buffer is too small, so n at or above the buffer
    // size means the path was not written whole.
    if (n == 0 || n >= sizeof windows)
        return {};
    std::string path(windows, n);
    if (path.back() != '\\')
        path += '\\';
    return path + kRunLogName;
}

bool OpenRunLog(const std::string& firstLine) {
    std::string path = RunLogDefaultPath();
    return !path.empty() && OpenRunLogAt(path, firstLine);
}

void CloseRunLog() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_file.reset();
    g_path.clear();
}

std::string RunLogPath() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_path;
}

void RunLog(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_lock);
    WriteLineLocked(text);
}

std::string SystemErrorText(DWORD error) {
    std::string out = "error " + std::to_string(error);
    char* text = nullptr;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    if (n && text) {
        std::string msg(text, n);
        // Trailing CR, LF and spaces of the system text are dropped so it fits within one log
        // line.
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r' || msg.back() == ' '))
            msg.pop_back();
        out += ": " + msg;
    }
    if (text)
        LocalFree(text);
    return out;
}

std::string HexCode(DWORD code) {
    // Digits are written from the right end over the zero template until no bits remain: 0x1A puts
    // 'A' at index 9 and '1' at index 8, giving "0x0000001A"; zero leaves the template unchanged.
    std::string out = "0x00000000";
    for (size_t i = out.size(); code != 0; code >>= 4)
        out[--i] = "0123456789ABCDEF"[code & 15];
    return out;
}

} // namespace sys
