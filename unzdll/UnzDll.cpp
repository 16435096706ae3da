// UnzDll.dll on minizip (unzip.c + iowin32.c) and zlib, linked statically.
#include "unzdll/UnzDll.h"

#include <windows.h>

#include <minizip/unzip.h>
#ifndef OF  // newer zlib no longer defines the prototype macro iowin32.h uses
#define OF(args) args
#endif
#include <minizip/iowin32.h>
#include <zlib.h>

#include "format/IlbFormat.h"
#include "system/UniqueHandle.h"   // (its owners only: the library links nothing of system/)
#include "unzdll/ZipMember.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// An open zip, closed on every path.
struct Zip {
    unzFile f = nullptr;
    explicit Zip(const char* path) {
        if (!path || !*path) return;
        zlib_filefunc64_def fn;
        fill_win32_filefunc64A(&fn);
        f = unzOpen2_64(path, &fn);
    }
    ~Zip() {
        if (f) unzClose(f);
    }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;
};

using unz::CurrentMember;
using unz::Member;

std::vector<std::string> SplitPath(const std::string& s) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == '/' || c == '\\') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

// A name part that may become a file or folder name below the base folder.
bool SafePart(const std::string& part) {
    if (part.empty()) return false;
    bool onlyDots = true;
    for (unsigned char c : part) {
        if (c < 32 || std::strchr(":*?\"<>|", c)) return false;
        if (c != '.' && c != ' ') onlyDots = false;
    }
    if (onlyDots) return false;              // ".", "..", "..." and blanks
    if (part.back() == '.' || part.back() == ' ') return false;  // Windows would strip them
    return !ilb::ReservedDeviceName(part);
}

// The path below the base folder for a stored name, or false when the name
// is unsafe. Without keepDirs only the last part is kept.
bool RelativeTarget(const std::string& stored, bool keepDirs, std::string& rel) {
    std::vector<std::string> parts = SplitPath(stored);
    rel.clear();
    if (!keepDirs) {
        if (!SafePart(parts.back())) return false;
        rel = parts.back();
        return true;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        if (p.empty() || p == ".") continue;  // "a//b", "./a", leading "/"
        if (!SafePart(p)) return false;     // "..", "C:", "x:stream" ...
        if (!rel.empty()) rel += '\\';
        rel += p;
    }
    return !rel.empty();
}

std::string FullPath(const std::string& p) {
    char buf[MAX_PATH * 2];
    DWORD n = GetFullPathNameA(p.c_str(), sizeof buf, buf, nullptr);
    if (n == 0 || n >= sizeof buf) return std::string();
    return std::string(buf, n);
}

// base + rel, checked once more to lie inside base.
bool TargetPath(const std::string& baseDir, const std::string& rel, std::string& target) {
    std::string base = FullPath(baseDir);
    if (base.empty()) return false;
    if (base.back() != '\\') base += '\\';
    target = FullPath(base + rel);
    return target.size() > base.size() && _strnicmp(target.c_str(), base.c_str(), base.size()) == 0;
}

bool MakeFolders(const std::string& folder) {
    DWORD a = GetFileAttributesA(folder.c_str());
    if (a != INVALID_FILE_ATTRIBUTES) return (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
    size_t cut = folder.find_last_of('\\');
    if (cut != std::string::npos && cut > 2 && !MakeFolders(folder.substr(0, cut))) return false;
    return CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

void SetDosTime(HANDLE h, uLong dosDate) {
    FILETIME local, utc;
    if (DosDateTimeToFileTime(WORD(dosDate >> 16), WORD(dosDate), &local) &&
        LocalFileTimeToFileTime(&local, &utc))
        SetFileTime(h, nullptr, nullptr, &utc);
}

// Decodes the current member m into a new file at path (made with
// `disposition`, CREATE_ALWAYS or CREATE_NEW) with the member's date. A file
// made here is deleted again when the decoding fails; none is made when the
// member cannot be read at all, and a file lying there already is never
// touched by a CREATE_NEW that fails.
int DecodeIntoFile(unzFile f, const Member& m, const char* password, const char* path,
                   DWORD disposition) {
    sys::TFileHandle h;
    int rc = unz::DecodeCurrent(
        f, m, password,
        [&] {
            h.reset(CreateFileA(path, GENERIC_WRITE, 0, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
            return bool(h);
        },
        [&](const char* data, size_t n) {
            DWORD w = 0;
            return WriteFile(h.get(), data, DWORD(n), &w, nullptr) && w == DWORD(n);
        });
    if (!h) return rc;   // no file was made
    if (rc == UNZ_OK) SetDosTime(h.get(), m.info.dosDate);
    h.reset();           // closed before a failed file is deleted
    if (rc != UNZ_OK) DeleteFileA(path);
    return rc;
}

// Extracts the current member to target (through a temporary file beside
// it, so a failure never destroys an existing file); the member's bytes come
// from unz::DecodeCurrent.
int ExtractCurrent(unzFile f, const Member& m, const char* password, const std::string& target,
                   unsigned flags) {
    int checked = unz::CheckMember(m, password);
    if (checked != UNZ_OK) return checked;
    if (!(flags & UNZ_OVERWRITE) && GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES)
        return UNZ_ERR_EXISTS;
    size_t cut = target.find_last_of('\\');
    if (cut != std::string::npos && !MakeFolders(target.substr(0, cut))) return UNZ_ERR_WRITE;

    std::string tmp = target + ".unz~";
    int rc = DecodeIntoFile(f, m, password, tmp.c_str(), CREATE_ALWAYS);
    if (rc != UNZ_OK) return rc;
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!MoveFileExA(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(tmp.c_str());
        return UNZ_ERR_WRITE;
    }
    return UNZ_OK;
}

std::string BaseName(const std::string& s) {
    size_t cut = s.find_last_of("/\\");
    return cut == std::string::npos ? s : s.substr(cut + 1);
}

const char* CodeText(int code) {
    switch (code) {
    case UNZ_ERR_OPEN: return "cannot open the zip file (missing, unreadable or not a zip)";
    case UNZ_ERR_NOT_FOUND: return "member not found";
    case UNZ_ERR_PASSWORD: return "wrong or missing password";
    case UNZ_ERR_DATA: return "damaged or unsupported member data";
    case UNZ_ERR_WRITE: return "cannot write the file";
    case UNZ_ERR_UNSAFE_NAME: return "stored name would lead outside the target folder";
    case UNZ_ERR_EXISTS: return "file exists and is not overwritten";
    case UNZ_ERR_INTERNAL: return "out of memory or internal failure";
    case UNZ_ERR_STOPPED: return "stopped";
    default: return "error";
    }
}

// Runs an exported function's body: nothing thrown inside the library
// leaves it (a caller built apart cannot unwind through these frames).
template <class Body>
int Guarded(int onFailure, Body body) noexcept {
    try {
        return body();
    } catch (...) {
        return onFailure;
    }
}

} // namespace

extern "C" {

int UNZ_API UnzVersion(void) { return 2; }

int UNZ_API UnzList(const char* zipPath, UnzListProc onMember, void* context) {
    return Guarded(-UNZ_ERR_INTERNAL, [&] {
        Zip zip(zipPath);
        if (!zip.f) return -UNZ_ERR_OPEN;
        int count = 0;
        for (int rc = unzGoToFirstFile(zip.f); rc == UNZ_OK; rc = unzGoToNextFile(zip.f)) {
            Member m;
            if (!CurrentMember(zip.f, m)) return -UNZ_ERR_OPEN;
            if (m.IsFolder()) continue;
            ++count;
            if (onMember && onMember(context, m.name.c_str(), m.info.uncompressed_size) != 0)
                return -UNZ_ERR_STOPPED;
        }
        return count;
    });
}

int UNZ_API UnzExtractOne(const char* zipPath, const char* memberName, const char* password,
                          const char* baseDir, unsigned flags) {
    return Guarded(UNZ_ERR_INTERNAL, [&] {
        if (!zipPath || !memberName || !*memberName || !baseDir || !*baseDir) return int(UNZ_ERR_ARGS);
        Zip zip(zipPath);
        if (!zip.f) return int(UNZ_ERR_OPEN);
        for (int rc = unzGoToFirstFile(zip.f); rc == UNZ_OK; rc = unzGoToNextFile(zip.f)) {
            Member m;
            if (!CurrentMember(zip.f, m)) return int(UNZ_ERR_OPEN);
            if (m.IsFolder()) continue;
            if (_stricmp(m.name.c_str(), memberName) != 0 &&
                _stricmp(BaseName(m.name).c_str(), memberName) != 0)
                continue;
            std::string rel, target;
            if (!RelativeTarget(m.name, (flags & UNZ_KEEP_DIRS) != 0, rel) ||
                !TargetPath(baseDir, rel, target))
                return int(UNZ_ERR_UNSAFE_NAME);
            return ExtractCurrent(zip.f, m, password, target, flags);
        }
        return int(UNZ_ERR_NOT_FOUND);
    });
}

int UNZ_API UnzExtractAll(const char* zipPath, const char* password, const char* baseDir,
                          unsigned flags, UnzProgressProc progress, UnzMessageProc message,
                          void* context) {
    int done = 0;
    bool stopped = false;
    // a problem for the caller; false when the caller ends the batch
    auto tell = [&](int code, const char* text) {
        if (message && !stopped && message(context, code, text) != 0) stopped = true;
        return !stopped;
    };
    int failed = Guarded(UNZ_ERR_INTERNAL, [&] {
        if (!zipPath || !baseDir || !*baseDir) {
            tell(UNZ_ERR_ARGS, "missing zip or target folder");
            return int(UNZ_OK);
        }
        Zip zip(zipPath);
        if (!zip.f) {
            tell(UNZ_ERR_OPEN, (std::string(CodeText(UNZ_ERR_OPEN)) + ": " + zipPath).c_str());
            return int(UNZ_OK);
        }
        int rc = unzGoToFirstFile(zip.f);
        for (; rc == UNZ_OK && !stopped; rc = unzGoToNextFile(zip.f)) {
            Member m;
            if (!CurrentMember(zip.f, m)) {
                tell(UNZ_ERR_OPEN, "zip directory damaged");
                return int(UNZ_OK);
            }
            if (m.IsFolder()) continue;
            if (progress &&
                progress(context, UNZ_PROGRESS_MEMBER, m.name.c_str(), m.info.uncompressed_size) != 0) {
                stopped = true;
                break;
            }
            std::string rel, target;
            int code = UNZ_OK;
            if (!RelativeTarget(m.name, (flags & UNZ_KEEP_DIRS) != 0, rel) ||
                !TargetPath(baseDir, rel, target))
                code = UNZ_ERR_UNSAFE_NAME;
            else
                code = ExtractCurrent(zip.f, m, password, target, flags);
            if (code == UNZ_OK)
                ++done;
            else
                tell(code, (std::string(CodeText(code)) + ": " + m.name).c_str());
        }
        if (!stopped && rc != UNZ_OK && rc != UNZ_END_OF_LIST_OF_FILE)
            tell(UNZ_ERR_OPEN, "zip directory damaged");
        return int(UNZ_OK);
    });
    // the batch ends with one notice, whatever happened inside
    if (failed != UNZ_OK) tell(UNZ_ERR_INTERNAL, CodeText(UNZ_ERR_INTERNAL));
    if (progress) progress(context, UNZ_PROGRESS_END, "", 0);
    return done;
}

namespace {

// The single file member of a zip in memory, named memberName, with a plain
// file name: UNZ_OK with f standing on it and m filled, or the error code of
// the FromMemory exports.
int FindSingleMember(unzFile f, const char* memberName, Member& m) {
    int count = 0;
    unz_file_pos at{};
    for (int rc = unzGoToFirstFile(f); rc == UNZ_OK; rc = unzGoToNextFile(f)) {
        Member each;
        if (!CurrentMember(f, each)) return int(UNZ_ERR_OPEN);
        if (each.IsFolder()) continue;
        if (++count > 1) return int(UNZ_ERR_NOT_FOUND);
        unzGetFilePos(f, &at);
    }
    if (count != 1 || unzGoToFilePos(f, &at) != UNZ_OK) return int(UNZ_ERR_NOT_FOUND);
    if (!CurrentMember(f, m)) return int(UNZ_ERR_OPEN);
    if (_stricmp(m.name.c_str(), memberName) != 0 &&
        _stricmp(BaseName(m.name).c_str(), memberName) != 0)
        return int(UNZ_ERR_NOT_FOUND);
    std::string rel;
    if (!RelativeTarget(m.name, false, rel)) return int(UNZ_ERR_UNSAFE_NAME);
    return int(UNZ_OK);
}

struct ZipCloser {
    unzFile f;
    ~ZipCloser() { unzClose(f); }
};

// Opens the zip in memory, finds its single member named memberName and
// hands both to use(f, m); the zip is closed again afterwards.
int WithSingleMemberInMemory(const void* zipData, unsigned long long size, const char* memberName,
                             const std::function<int(unzFile, const Member&)>& use) {
    unz::MemoryZip mem(zipData, size);
    unzFile f = mem.Open();
    if (!f) return int(UNZ_ERR_OPEN);
    ZipCloser closer{f};
    Member m;
    int found = FindSingleMember(f, memberName, m);
    if (found != UNZ_OK) return found;
    return use(f, m);
}

} // namespace

int UNZ_API UnzExtractSingleFromMemory(const void* zipData, unsigned long long size,
                                       const char* memberName, const char* password,
                                       const char* targetPath) {
    return Guarded(UNZ_ERR_INTERNAL, [&] {
        if (!zipData || !memberName || !*memberName || !targetPath || !*targetPath)
            return int(UNZ_ERR_ARGS);
        return WithSingleMemberInMemory(zipData, size, memberName, [&](unzFile f, const Member& m) {
            return DecodeIntoFile(f, m, password, targetPath, CREATE_NEW);
        });
    });
}

int UNZ_API UnzExtractSingleToMemory(const void* zipData, unsigned long long size,
                                     const char* memberName, const char* password, void* buffer,
                                     unsigned long long capacity, unsigned long long* memberSize,
                                     unsigned long* dosDate) {
    return Guarded(UNZ_ERR_INTERNAL, [&] {
        if (!zipData || !memberName || !*memberName || !memberSize || !dosDate ||
            (capacity && !buffer))
            return int(UNZ_ERR_ARGS);
        *memberSize = 0;
        *dosDate = 0;
        return WithSingleMemberInMemory(zipData, size, memberName, [&](unzFile f, const Member& m) {
            *memberSize = m.info.uncompressed_size;
            *dosDate = m.info.dosDate;
            if (m.info.uncompressed_size > capacity) return int(UNZ_ERR_WRITE);
            return unz::DecodeCurrentWhole(f, m, password, static_cast<char*>(buffer));
        });
    });
}

int UNZ_API UnzCopyFile(const char* source, const char* target) {
    return Guarded(UNZ_ERR_INTERNAL, [&] {
        if (!source || !target) return int(UNZ_ERR_ARGS);
        if (GetFileAttributesA(source) == INVALID_FILE_ATTRIBUTES) return int(UNZ_ERR_OPEN);
        if (!CopyFileA(source, target, FALSE)) {
            DWORD a = GetFileAttributesA(target);
            if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_READONLY))
                return int(UNZ_ERR_WRITE);
            SetFileAttributesA(target, a & ~DWORD(FILE_ATTRIBUTE_READONLY));
            if (!CopyFileA(source, target, FALSE)) return int(UNZ_ERR_WRITE);
        }
        // keep the source's date, whatever the copy did with it
        sys::TFileHandle s(CreateFileA(source, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
        FILETIME c, a, w;
        if (s && GetFileTime(s.get(), &c, &a, &w)) {
            sys::TFileHandle t(CreateFileA(target, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, 0, nullptr));
            if (t) SetFileTime(t.get(), nullptr, nullptr, &w);
        }
        return int(UNZ_OK);
    });
}

} // extern "C"
