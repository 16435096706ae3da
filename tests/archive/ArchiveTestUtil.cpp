/*
 * Test helpers over the file system and minizip: TempDir makes a uniquely named folder below the
 * temp folder, and its destructor deletes the whole tree through RemoveTree. The other functions
 * read, write, list and zip files inside such folders. Folder paths given to RemoveTree and
 * ListFiles end with a backslash, since names are appended directly.
 */
#include "ArchiveTestUtil.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testutil {

namespace {
void RemoveTree(const std::string& dir) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string n = fd.cFileName;
            if (n == "." || n == "..") continue;
            std::string p = dir + n;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(p + "\\");
            } else {
                // The read-only attribute would make DeleteFileA fail, so it is cleared first; the
                // folder itself is removed only after its contents.
                SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(p.c_str());
            }
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(dir.c_str());
}
} // namespace

TempDir::TempDir() {
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    static unsigned counter = 0;
    // The name joins the process id and a rising counter, "ilbt1234_1\" then "ilbt1234_2\"; a name
    // that already exists moves on to the next number, and any other failure throws.
    for (;;) {
        path_ = std::string(tmp) + "ilbt" + std::to_string(GetCurrentProcessId()) + "_" +
                std::to_string(++counter) + "\\";
        if (CreateDirectoryA(path_.c_str(), nullptr)) break;
        if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("no temp folder");
    }
}
TempDir::~TempDir() { RemoveTree(path_); }

void WriteFile(const std::string& path, const std::string& data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << data;
    // The stream's state is checked after the write, so a file that cannot be opened or written
    // throws.
    if (!f) throw std::runtime_error("cannot write " + path);
}
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Noise(size_t n, unsigned seed) {
    // A fixed seed gives the same bytes on every run, so expected output stays repeatable.
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = char(rng());
    return s;
}

void MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members,
             const std::string& password) {
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zf) throw std::runtime_error("zipOpen " + path);
    for (const auto& [name, data] : members) {
        zip_fileinfo zi{};
        zi.tmz_date.tm_year = 2020;
        zi.tmz_date.tm_mon = 4;
        zi.tmz_date.tm_mday = 17;
        // The CRC is handed to minizip before the data because traditional encryption builds its
        // header check from it; -MAX_WBITS gives raw deflate as zip members store it.
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()));
        if (zipOpenNewFileInZip3_64(zf, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, 6, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                    Z_DEFAULT_STRATEGY,
                                    password.empty() ? nullptr : password.c_str(), crc, 0) != ZIP_OK)
            throw std::runtime_error("zip member " + name);
        zipWriteInFileInZip(zf, data.data(), unsigned(data.size()));
        zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
}

std::string ProgramDir() {
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
    std::string p(buf, n);
    // With no backslash, find_last_of gives npos, and npos + 1 wraps to 0, so the result is empty.
    return p.substr(0, p.find_last_of('\\') + 1);
}

std::vector<std::string> ListFiles(const std::string& dir) {
    std::vector<std::string> out;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        std::string n = fd.cFileName;
        if (n == "." || n == "..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Files in subfolders come back prefixed by their folder names joined with
            // backslashes, e.g. "a\b.txt".
            for (const auto& sub : ListFiles(dir + n + "\\")) out.push_back(n + "\\" + sub);
        } else {
            out.push_back(n);
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return out;
}

} // namespace testutil
