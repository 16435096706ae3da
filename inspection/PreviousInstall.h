// Detection of an earlier installation from the "DisplayVersion" of the
// application's uninstall entry, and the parse of that version text.
#pragma once
#include <cstdint>
#include <string>

#include "inspection/Errors.h"

namespace inspection {

// The "DisplayVersion" of the uninstall entry; empty when there is no entry
// or the value is missing, empty or not a string.
std::string ReadInstalledVersion();

struct TInstalledVersion {
    int32_t Major = -1, Minor = -1, Build = -1;   // -1 where a number is absent
};

// Splits "a.b.c" the way the wizard always has: each number read with strtol
// semantics, -1 where the text is too short to hold it. true when all three
// were read.
bool ParseInstalledVersion(const std::string& text, TInstalledVersion& version);

} // namespace inspection
