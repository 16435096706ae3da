/*
 * Wraps an HKEY_LOCAL_MACHINE key opened with full access and lists its subkeys; a key that fails
 * to open leaves the object closed and its list empty.
 */
#include "inspection/RegistryRead.h"

namespace inspection {

TRegKey::TRegKey(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS)
        key_.reset(key);
}

std::vector<std::string> TRegKey::SubkeyNames() const {
    std::vector<std::string> names;
    if (!key_)
        return names;
    // When the key's information cannot be read, the buffer falls back to 256 characters.
    DWORD maxLength = 0;
    if (RegQueryInfoKeyA(key_.get(), nullptr, nullptr, nullptr, nullptr, &maxLength, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        maxLength = 0;
    // Key names are at most 255 characters.
    std::string buffer((maxLength > 255 ? maxLength : 255) + 1, '\0');
    for (DWORD index = 0;; ++index) {
        // Reset on each pass, because the call replaces it with the copied name's length, without
        // the terminator.
        DWORD length = static_cast<DWORD>(buffer.size());
        LONG rc = RegEnumKeyExA(key_.get(), index, &buffer[0], &length, nullptr, nullptr, nullptr,
                                nullptr);
        if (rc != ERROR_SUCCESS)
            break;
        names.emplace_back(buffer.data(), length);
    }
    return names;
}

} // namespace inspection
