/*
 * Reads the installation archive from disk. TArchiveFile serves ByteSource reads from a Windows
 * file handle. OpenArchive checks that the path names a file, opens it and passes it to
 * ilb::ReadHeader with the build's scramble byte. It closes the file unless the header read
 * succeeds.
 */
#include "archive/ArchiveFile.h"

#include "system/Files.h"

#include <windows.h>

#include <algorithm>

#ifndef ILB_SCRAMBLE_BYTE
#error "ILB_SCRAMBLE_BYTE is a build setting"
#endif

namespace archive {

const uint8_t kScrambleByte = uint8_t(ILB_SCRAMBLE_BYTE);

void Scramble(void* buffer, size_t count) { ilb::ScrambleBytes(buffer, count, kScrambleByte); }

bool TArchiveFile::Open(const std::string& path) {
    file_.reset(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    return bool(file_);
}

size_t TArchiveFile::Read(void* buffer, size_t count) {
    size_t total = 0;
    while (file_ && total < count) {
        // ReadFile takes a DWORD count, so each call asks for at most 2^30 bytes. The loop ends at
        // end of file or on an error and returns the shorter total.
        DWORD want = DWORD(std::min<size_t>(count - total, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(file_.get(), static_cast<char*>(buffer) + total, want, &got, nullptr) ||
            got == 0)
            break;
        total += got;
    }
    return total;
}

ilb::ReadStatus OpenArchive(const std::string& path, TArchiveFile& file,
                            ilb::ArchiveHeader& header) {
    if (!sys::IsFile(path)) return ilb::ReadStatus::Missing;
    file.Open(path);
    // When Open failed, every read delivers nothing, so this reports ShortSignature.
    ilb::ReadStatus st = ilb::ReadHeader(file, kScrambleByte, header);
    if (st != ilb::ReadStatus::Ok) file.Close();
    return st;
}

ilb::ReadStatus ReadArchiveHeader(const std::string& path, ilb::ArchiveHeader& header) {
    TArchiveFile file;
    return OpenArchive(path, file, header);
}

} // namespace archive
