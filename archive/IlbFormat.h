// Layout of the installation archive "qptinst.ilb". Plain C++: no Windows
// headers, shared by setup.exe and the archive builder.
#pragma once
#include <cstdint>

namespace ilb {

// The 24-byte archive header, as it lies in the file once unscrambled.
struct ArchiveHeader {
    uint8_t  VersionMajor = 0;
    uint8_t  VersionMinor = 0;
    uint8_t  VersionBuild = 0;
    char     BuildDate[17] = {};   // zero-terminated, at most 16 characters
    uint32_t EntryCount = 0;       // little-endian in the file
};

} // namespace ilb
