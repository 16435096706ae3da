#include "TreeFixture.h"

#include <algorithm>

namespace fixture {

bool MakeDirs(const std::string& dir) {
    if (dir.size() <= 3)
        return true;
    std::string d = dir;
    while (!d.empty() && d.back() == '\\')
        d.pop_back();
    DWORD a = GetFileAttributesA(d.c_str());
    if (a != INVALID_FILE_ATTRIBUTES)
        return (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
    size_t cut = d.find_last_of('\\');
    if (cut != std::string::npos && !MakeDirs(d.substr(0, cut)))
        return false;
    return CreateDirectoryA(d.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool MakeFile(const std::string& path, const std::string& text, DWORD attributes) {
    size_t cut = path.find_last_of('\\');
    if (cut != std::string::npos && !MakeDirs(path.substr(0, cut)))
        return false;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD n = 0;
    bool ok = WriteFile(h, text.data(), (DWORD)text.size(), &n, nullptr) && n == text.size();
    CloseHandle(h);
    if (ok && attributes)
        ok = SetFileAttributesA(path.c_str(), attributes) != 0;
    return ok;
}

std::string ReadText(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string s(GetFileSize(h, nullptr), '\0');
    DWORD n = 0;
    if (!s.empty())
        ReadFile(h, &s[0], (DWORD)s.size(), &n, nullptr);
    CloseHandle(h);
    return s.substr(0, n);
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Contains(const std::vector<std::string>& rows, const std::string& row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

int IndexOf(const std::vector<std::string>& rows, const std::string& row) {
    auto it = std::find(rows.begin(), rows.end(), row);
    return it == rows.end() ? -1 : int(it - rows.begin());
}

} // namespace fixture
