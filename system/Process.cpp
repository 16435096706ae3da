/*
 * Small process helpers: the program's own path and folder, the temporary folder, reading a
 * registry string, and draining the message queue. Each path or string helper returns an empty
 * string, or an error result, instead of a truncated value.
 */
#include "system/Process.h"

#include "system/KeptException.h"

namespace sys {

std::string ProgramFile() {
    char buf[MAX_PATH * 2] = {};
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    // A result equal to the buffer size means the path was cut off.
    if (n == 0 || n >= sizeof buf) return std::string();
    return std::string(buf, n);
}

std::string ProgramFolder() {
    std::string p = ProgramFile();
    size_t cut = p.find_last_of('\\');
    // The trailing backslash is kept: "C:\a\setup.exe" gives "C:\a\".
    return cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
}

std::string TempFolder() {
    char buf[MAX_PATH + 1] = {};
    DWORD n = GetTempPathA(sizeof buf, buf);
    // When the buffer is too small, GetTempPathA returns the size it needs, which is above
    // MAX_PATH.
    if (n == 0 || n > MAX_PATH) return std::string();
    std::string base(buf, n);
    if (base.back() != '\\') base += '\\';
    return base;
}

TRegRead ReadRegString(HKEY key, const std::string& name, std::string& value) {
    value.clear();
    if (!key) return TRegRead::Error;
    DWORD type = 0, size = 0;
    LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
    if (rc == ERROR_FILE_NOT_FOUND) return TRegRead::Missing;
    if (rc != ERROR_SUCCESS) return TRegRead::Error;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return TRegRead::WrongType;
    // The value may change between the two calls: retry with the new size.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // The extra zero ends the text even when the stored value has no terminator.
        std::string buffer(size + 1, '\0');
        DWORD got = size;
        rc = RegQueryValueExA(key, name.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(&buffer[0]), &got);
        // got now holds the size the value needs. After 4 such rounds the result is Error.
        if (rc == ERROR_MORE_DATA) {
            size = got;
            continue;
        }
        if (rc == ERROR_FILE_NOT_FOUND) return TRegRead::Missing;
        if (rc != ERROR_SUCCESS) return TRegRead::Error;
        if (type != REG_SZ && type != REG_EXPAND_SZ) return TRegRead::WrongType;
        buffer.resize(got < buffer.size() ? got : buffer.size());
        // Only the part before the first zero is kept, so a stored terminator or anything after it
        // is dropped.
        value.assign(buffer.c_str());  // up to the first zero
        return TRegRead::Ok;
    }
    return TRegRead::Error;
}

bool PumpMessages(TKept kept) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Posting WM_QUIT again leaves it in the queue for the main loop, which then ends with
            // the same exit code.
            PostQuitMessage(int(msg.wParam));  // left for the main loop
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        if (kept == TKept::Rethrow) RethrowKeptException();
    }
    return true;
}

} // namespace sys
