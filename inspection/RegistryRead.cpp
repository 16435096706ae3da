#include "inspection/RegistryRead.h"

TRegKey::TRegKey(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS)
        key_.reset(key);
}

TRegKey::TRead TRegKey::ReadString(const std::string& name, std::string& value) const {
    value.clear();
    if (!key_)
        return TRead::Error;
    DWORD type = 0, size = 0;
    LONG rc = RegQueryValueExA(key_.get(), name.c_str(), nullptr, &type, nullptr, &size);
    if (rc == ERROR_FILE_NOT_FOUND)
        return TRead::Missing;
    if (rc != ERROR_SUCCESS)
        return TRead::Error;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return TRead::WrongType;
    // The value may change between the two calls: retry with the new size.
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::string buffer(size + 1, '\0');
        DWORD got = size;
        rc = RegQueryValueExA(key_.get(), name.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(&buffer[0]), &got);
        if (rc == ERROR_MORE_DATA) {
            size = got;
            continue;
        }
        if (rc == ERROR_FILE_NOT_FOUND)
            return TRead::Missing;
        if (rc != ERROR_SUCCESS)
            return TRead::Error;
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            return TRead::WrongType;
        buffer.resize(got < buffer.size() ? got : buffer.size());
        value.assign(buffer.c_str());  // up to the first zero
        return TRead::Ok;
    }
    return TRead::Error;
}

std::vector<std::string> TRegKey::SubkeyNames() const {
    std::vector<std::string> names;
    if (!key_)
        return names;
    DWORD maxLength = 0;
    if (RegQueryInfoKeyA(key_.get(), nullptr, nullptr, nullptr, nullptr, &maxLength, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        maxLength = 0;
    // Key names are at most 255 characters.
    std::string buffer((maxLength > 255 ? maxLength : 255) + 1, '\0');
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(buffer.size());
        LONG rc = RegEnumKeyExA(key_.get(), index, &buffer[0], &length, nullptr, nullptr, nullptr,
                                nullptr);
        if (rc != ERROR_SUCCESS)
            break;
        names.emplace_back(buffer.data(), length);
    }
    return names;
}
