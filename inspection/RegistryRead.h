// Reading the machine-wide registry the way the probes need it: keys are
// opened with full access (KEY_ALL_ACCESS) and never created.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

#include "system/UniqueHandle.h"

namespace inspection {

// An open key under HKEY_LOCAL_MACHINE, closed when the object goes.
class TRegKey {
public:
    // path without a leading backslash, e.g. "Software\\Microsoft\\..."
    explicit TRegKey(const std::string& path);
    TRegKey(const TRegKey&) = delete;
    TRegKey& operator=(const TRegKey&) = delete;

    bool IsOpen() const { return bool(key_); }

    // the open key (null when it is not open), for sys::ReadRegString
    HKEY Get() const { return key_.get(); }

    // The names of all subkeys, in the order the registry returns them.
    std::vector<std::string> SubkeyNames() const;

private:
    sys::TRegHandle key_;
};

} // namespace inspection
