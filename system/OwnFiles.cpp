/*
 * Keeps the program's own file open for reading from start-up, so that a later copy reads the very
 * file that is running. HoldOwnExecutable must run before OwnExecutableHandle gives anything.
 * CopyHeldFile reads any held handle whole and passes the bytes to WriteFileOver.
 */
#include "system/OwnFiles.h"

#include <vector>

#include "system/Files.h"
#include "system/Process.h"
#include "system/UniqueHandle.h"

namespace sys {

namespace {
// Held for the whole process and never closed here.
TFileHandle g_own;
}

TFileHandle HoldForReading(const std::string& path) {
    return TFileHandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool HoldOwnExecutable() {
    // A second call keeps the first handle.
    if (g_own)
        return true;
    const std::string path = ProgramFile();
    if (path.empty())
        return false;
    g_own = HoldForReading(path);
    return bool(g_own);
}

HANDLE OwnExecutableHandle() { return g_own ? g_own.get() : nullptr; }

bool CopyHeldFile(HANDLE h, const std::string& target) {
    LARGE_INTEGER size = {};
    FILETIME written = {};
    if (!h || h == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (!GetFileSizeEx(h, &size) || !GetFileTime(h, nullptr, nullptr, &written))
        return false;
    // The limit is 64 MiB, 67,108,864 bytes. It also keeps every offset below in the low 32 bits
    // of OVERLAPPED.
    if (size.QuadPart > (64 << 20)) {   // our own programs are far smaller
        SetLastError(ERROR_FILE_TOO_LARGE);
        return false;
    }
    std::vector<char> data(size_t(size.QuadPart));
    size_t done = 0;
    while (done < data.size()) {
        // positioned reads: the handle's file pointer is not ours alone
        OVERLAPPED at = {};
        at.Offset = DWORD(done);
        DWORD got = 0;
        if (!ReadFile(h, data.data() + done, DWORD(data.size() - done), &got, &at))
            return false;
        // A file that ends before its reported size would loop forever, so it fails instead.
        if (got == 0) {
            SetLastError(ERROR_HANDLE_EOF);
            return false;
        }
        done += got;
    }
    // The two halves are joined into one 64-bit count of 100-nanosecond ticks, high part first.
    uint64_t lastWrite = (uint64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    return WriteFileOver(data.data(), data.size(), lastWrite, target);
}

} // namespace sys
