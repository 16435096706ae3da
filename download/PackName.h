// The name under which the downloaded codec-pack installer is stored beside
// setup.exe and then started. It comes from the network (the "exe" value of
// the information file), so it must be a plain, harmless file name before it
// is joined to the setup folder. Plain C++, no Windows.
#pragma once
#include <cstdint>
#include <string>

namespace dl {

// Why a pack name was refused (pnOk when it may be used).
enum TPackNameCheck {
    pnOk,
    pnEmpty,
    pnTooLong,          // more than kMaxPackNameLength characters
    pnBadCharacter,     // anything but letters, digits, space and . _ - + ( )
    pnDotOrSpaceEnd,    // starts with "." or " ", or ends with "." or " "
    pnNotExe,           // does not end with ".exe"
    pnDeviceName,       // CON, NUL, COM1 ... (with any extension)
    pnSetupFile,        // one of the setup's own files
};

constexpr size_t kMaxPackNameLength = 100;

// The setup's own files in its folder; the installer never replaces them.
extern const char* const kSetupOwnFiles[4];

// Checks name. The character set leaves out every folder separator, drive
// and stream colon, wildcard and quote, and "~" (so no short 8.3 alias of
// another file can be named); "." and ".." fail the ".exe" rule.
TPackNameCheck CheckPackName(const std::string& name);

// The information file's "size" value: a decimal signed 32-bit number with
// an optional sign, nothing else; -1 for any other text.
int32_t ParseInfoSize(const std::string& text);

} // namespace dl
