#include "E2eSupport.h"

#include <windows.h>

namespace e2e {

std::string FreshFolder(const std::string& name) {
    static int counter = 0;
    for (int tries = 0; tries < 100; ++tries) {
        std::string dir = "C:\\e2e\\" + name + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                          std::to_string(++counter) + "\\";
        if (GetFileAttributesW(Widen(dir).c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        if (MakeDirs(dir)) return dir;
    }
    return std::string();
}

std::string BaseName(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool CopyInto(const std::vector<std::string>& files, const std::string& folder,
              std::string* error) {
    for (const std::string& f : files)
        if (!CopyFileTo(f, folder + BaseName(f), error)) return false;
    return true;
}

} // namespace e2e
