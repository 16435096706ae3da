#include "system/Files.h"

#include <windows.h>

#include <cstdio>

#include "system/FileOps.h"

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
    // through a handle of the file itself, and never of a file with other
    // names: its attributes are theirs too
    return ClearAttributesNoFollow(path);
}

namespace {

// Replaces target with a file that write(fresh) makes as a new file (failing
// with ERROR_FILE_EXISTS, and touching nothing, when a file of that name is
// there already) beside it: the copy is written beside the target under a
// new name of its own and renamed over the target only when it is whole, so
// a write that fails part-way (a full disk, a target held by another
// program) leaves the old file as it was and takes its half-written
// replacement away. The new name has GetTempFileName's form ("cvnXXXX.tmp"),
// made here: GetTempFileName would create the file and close it again first.
template <class Write>
bool ReplaceThrough(const std::string& target, Write write) {
    DWORD was = GetFileAttributesA(target.c_str());
    if (was != INVALID_FILE_ATTRIBUTES && (was & FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    static volatile LONG counter = 0;
    const std::string folder = FolderOf(target);
    std::string fresh;
    auto fail = [&](bool restore) {
        DWORD e = GetLastError();
        DeleteFileA(fresh.c_str());
        if (restore) SetFileAttributesA(target.c_str(), was);
        SetLastError(e);
        return false;
    };
    bool made = false;
    for (int n = 0; n < 1000 && !made; ++n) {
        unsigned number = unsigned(GetCurrentProcessId() * 7919u + GetTickCount() +
                                   unsigned(InterlockedIncrement(&counter))) & 0xFFFFu;
        if (number == 0) continue;
        char name[16];
        wsprintfA(name, "cvn%04X.tmp", number);   // number < 0x10000: 11 characters
        fresh = folder + name;
        if (write(fresh.c_str())) {
            made = true;
            break;
        }
        DWORD e = GetLastError();
        if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS) return fail(false);
    }
    if (!made) {
        SetLastError(ERROR_FILE_EXISTS);
        return false;
    }
    bool cleared = was != INVALID_FILE_ATTRIBUTES && (was & kInTheWay);
    // Only a target that is ours alone has its attributes dropped (through
    // its own handle, never through a link, never those of a file with other
    // names). The rename replaces the name alone: a hard-linked or linked
    // target's other file keeps its content and attributes.
    if (cleared && !ClearAttributesNoFollow(target, &was)) {
        // a hidden or system name can still be replaced; a read-only one not
        if (was == INVALID_FILE_ATTRIBUTES || (was & FILE_ATTRIBUTE_READONLY)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return fail(false);
        }
        cleared = false;
    }
    if (!MoveFileExA(fresh.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
        return fail(cleared);
    return true;
}

} // namespace

bool CopyFileOver(const std::string& source, const std::string& target) {
    return ReplaceThrough(target, [&](const char* fresh) {
        return CopyFileA(source.c_str(), fresh, TRUE) != 0;
    });
}

bool WriteNewFile(const std::string& path, const void* data, size_t size, uint64_t lastWrite) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = WriteAll(h, data, size);
    if (ok && lastWrite) ok = SetLastWriteTime(h, lastWrite);
    DWORD e = GetLastError();
    if (!CloseHandle(h) && ok) {
        ok = false;
        e = GetLastError();
    }
    if (!ok) {
        // the file is ours: made here a moment ago
        DeleteFileA(path.c_str());
        SetLastError(e);
    }
    return ok;
}

bool WriteFileOver(const void* data, size_t size, uint64_t lastWrite, const std::string& target) {
    // No file there yet: there is nothing to keep, so the new file is
    // written under its own name at once (WriteNewFile takes a partial file
    // away again). A file that appears there meanwhile (the create finds
    // it) is replaced as any other.
    if (GetFileAttributesA(target.c_str()) == INVALID_FILE_ATTRIBUTES &&
        GetLastError() == ERROR_FILE_NOT_FOUND) {
        if (WriteNewFile(target, data, size, lastWrite)) return true;
        DWORD e = GetLastError();
        if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS) return false;
    }
    return ReplaceThrough(target, [&](const char* fresh) {
        return WriteNewFile(fresh, data, size, lastWrite);
    });
}

bool WriteAll(void* h, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        DWORD want = DWORD(n < (1u << 30) ? n : (1u << 30)), written = 0;
        if (!WriteFile(h, p, want, &written, nullptr)) return false;
        if (written == 0) {
            // a device that takes nothing more: a disk filling up
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        p += written;
        n -= written;
    }
    return true;
}

bool SetLastWriteTime(void* h, uint64_t fileTime) {
    FILETIME t;
    t.dwLowDateTime = DWORD(fileTime);
    t.dwHighDateTime = DWORD(fileTime >> 32);
    return SetFileTime(h, nullptr, nullptr, &t) != 0;
}

bool DeleteFileForce(const std::string& path) {
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    // never through a link, never the attributes of a file with other names
    DeleteFileNoFollow(path);
    return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

std::string FolderOf(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

} // namespace sys
