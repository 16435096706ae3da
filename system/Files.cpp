#include "system/Files.h"

#include <windows.h>

namespace sys {

namespace {
const DWORD kInTheWay = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
}

bool IsDirectory(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateFolderWithParents(const std::string& path) {
    std::string p = path;
    while (p.size() > 3 && (p.back() == '\\' || p.back() == '/')) p.pop_back();
    if (p.empty()) return false;
    // every prefix that ends before a separator, from the top down; the
    // results are not used, the existence check at the end decides
    for (size_t i = 1; i < p.size(); ++i) {
        if (p[i] != '\\' && p[i] != '/') continue;
        if (p[i - 1] == ':' || p[i - 1] == '\\' || p[i - 1] == '/') continue;  // root, "\\server"
        std::string part = p.substr(0, i);
        if (!IsDirectory(part)) CreateDirectoryA(part.c_str(), nullptr);
    }
    if (!IsDirectory(p)) CreateDirectoryA(p.c_str(), nullptr);
    return IsDirectory(p);
}

bool MakeReplaceable(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY) || !(a & kInTheWay))
        return true;
    DWORD plain = a & ~kInTheWay;
    return SetFileAttributesA(path.c_str(), plain ? plain : FILE_ATTRIBUTE_NORMAL) != 0;
}

namespace {

// Replaces target with a file that write(fresh) makes under the new name
// fresh beside it (created empty already): the copy is written beside the
// target under a new name of its own and renamed over the target only when
// it is whole, so a write that fails part-way (a full disk, a target held by
// another program) leaves the old file as it was and takes its half-written
// replacement away.
template <class Write>
bool ReplaceThrough(const std::string& target, Write write) {
    DWORD was = GetFileAttributesA(target.c_str());
    if (was != INVALID_FILE_ATTRIBUTES && (was & FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    const std::string folder = FolderOf(target);
    char fresh[MAX_PATH + 1] = {};
    if (!GetTempFileNameA(folder.empty() ? "." : folder.c_str(), "cvn", 0, fresh)) return false;
    auto fail = [&](bool restore) {
        DWORD e = GetLastError();
        DeleteFileA(fresh);
        if (restore) SetFileAttributesA(target.c_str(), was);
        SetLastError(e);
        return false;
    };
    if (!write(fresh)) return fail(false);
    bool cleared = was != INVALID_FILE_ATTRIBUTES && (was & kInTheWay);
    // (MakeReplaceable would read the attributes once more: they are known)
    if (cleared) {
        DWORD plain = was & ~kInTheWay;
        if (!SetFileAttributesA(target.c_str(), plain ? plain : FILE_ATTRIBUTE_NORMAL))
            return fail(true);
    }
    if (!MoveFileExA(fresh, target.c_str(), MOVEFILE_REPLACE_EXISTING)) return fail(cleared);
    return true;
}

} // namespace

bool CopyFileOver(const std::string& source, const std::string& target) {
    return ReplaceThrough(target, [&](const char* fresh) {
        return CopyFileA(source.c_str(), fresh, FALSE) != 0;
    });
}

bool WriteFileOver(const void* data, size_t size, uint64_t lastWrite, const std::string& target) {
    return ReplaceThrough(target, [&](const char* fresh) {
        HANDLE h = CreateFileA(fresh, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        const char* p = static_cast<const char*>(data);
        bool ok = true;
        while (ok && size > 0) {
            DWORD want = DWORD(size < (1u << 30) ? size : (1u << 30)), written = 0;
            ok = WriteFile(h, p, want, &written, nullptr) != 0;
            if (ok && written == 0) {
                // a device that takes nothing more: a disk filling up
                SetLastError(ERROR_DISK_FULL);
                ok = false;
            }
            p += written;
            size -= written;
        }
        if (ok && lastWrite) {
            FILETIME t;
            t.dwLowDateTime = DWORD(lastWrite);
            t.dwHighDateTime = DWORD(lastWrite >> 32);
            ok = SetFileTime(h, nullptr, nullptr, &t) != 0;
        }
        DWORD e = GetLastError();
        if (!CloseHandle(h) && ok) return false;
        SetLastError(e);
        return ok;
    });
}

bool DeleteFileForce(const std::string& path) {
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    MakeReplaceable(path);
    DeleteFileA(path.c_str());
    return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

std::string FolderOf(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

} // namespace sys
