// Reading the machine-wide registry the way the probes need it: keys are
// opened with full access (KEY_ALL_ACCESS) and never created.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

#include "system/UniqueHandle.h"

// An open key under HKEY_LOCAL_MACHINE, closed when the object goes.
class TRegKey {
public:
    // path without a leading backslash, e.g. "Software\\Microsoft\\..."
    explicit TRegKey(const std::string& path);
    TRegKey(const TRegKey&) = delete;
    TRegKey& operator=(const TRegKey&) = delete;

    bool IsOpen() const { return bool(key_); }

    enum class TRead { Ok, Missing, WrongType, Error };
    // A string value (REG_SZ or REG_EXPAND_SZ, not expanded), cut at its
    // first zero. A missing value gives Missing and the empty text.
    TRead ReadString(const std::string& name, std::string& value) const;

    // The names of all subkeys, in the order the registry returns them.
    std::vector<std::string> SubkeyNames() const;

private:
    sys::TRegHandle key_;
};
