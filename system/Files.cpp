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

bool CopyFileOver(const std::string& source, const std::string& target) {
    DWORD was = GetFileAttributesA(target.c_str());
    if (was != INVALID_FILE_ATTRIBUTES && (was & FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // The copy is written beside the target under a new name of its own and
    // renamed over the target only when it is whole: a copy that fails
    // part-way (a full disk, a target held by another program) leaves the
    // old file as it was and takes its half-written replacement away.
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
    if (!CopyFileA(source.c_str(), fresh, FALSE)) return fail(false);
    bool cleared = was != INVALID_FILE_ATTRIBUTES && (was & kInTheWay);
    if (!MakeReplaceable(target)) return fail(cleared);
    if (!MoveFileExA(fresh, target.c_str(), MOVEFILE_REPLACE_EXISTING)) return fail(cleared);
    return true;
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
