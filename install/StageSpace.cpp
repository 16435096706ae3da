/*
 * Supplies the numbers for a full-disk hint in the log of a failed payload step. FileBytes and
 * ZipContentBytes estimate what a step writes, and SpaceNote compares that with the volume's free
 * space now. ZipContentBytes reads only the file's tail to find the zip end record. It then reads
 * each central directory record at its own offset and sums the member sizes.
 */
#include "install/StageSpace.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "system/RunLog.h"
#include "system/UniqueHandle.h"

namespace install {

namespace {

// Little-endian reads, as the zip format stores its numbers.
uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// count bytes at offset; false when fewer arrive
bool ReadAt(HANDLE h, uint64_t offset, void* buffer, DWORD count) {
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(offset);
    DWORD got = 0;
    return SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && ReadFile(h, buffer, count, &got, nullptr) &&
           got == count;
}

} // namespace

std::string SpaceNote(const std::string& dir, uint64_t need) {
    ULARGE_INTEGER avail = {};
    if (!GetDiskFreeSpaceExA(dir.c_str(), &avail, nullptr, nullptr) || avail.QuadPart >= need)
        return "";
    return " (" + std::to_string(avail.QuadPart) + " bytes free in " + dir + " for about " +
           std::to_string(need) + ": " + sys::SystemErrorText(ERROR_DISK_FULL) + ")";
}

uint64_t FileBytes(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &d)) return 0;
    return (uint64_t(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
}

uint64_t ZipContentBytes(const std::string& path) {
    sys::TFileHandle f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
    if (!f) return 0;
    const uint64_t size = FileBytes(path);
    // The tail holds the 22-byte end record plus room for the longest comment. For example, a
    // 1,000-byte file is read whole, and a 100,000-byte file is read from offset 34,443.
    const uint64_t tailSize = size < 22 + 65535 ? size : 22 + 65535;
    if (tailSize < 22) return 0;
    std::vector<unsigned char> tail(static_cast<size_t>(tailSize));
    if (!ReadAt(f.get(), size - tailSize, tail.data(), DWORD(tailSize))) return 0;
    // the end record, searched from the back
    size_t end = tail.size() - 22 + 1;
    while (end-- > 0)
        if (Le32(&tail[end]) == 0x06054b50) break;
    // When no signature is found, the post-decrement wraps end to size_t(-1).
    if (end == size_t(-1)) return 0;
    const unsigned members = Le16(&tail[end + 10]);
    uint64_t at = Le32(&tail[end + 16]), total = 0;
    // Any record that is out of range, short, or has the wrong signature makes the whole result 0,
    // not a partial sum.
    for (unsigned i = 0; i < members; ++i) {
        unsigned char rec[46];
        if (at + sizeof rec > size || !ReadAt(f.get(), at, rec, sizeof rec) || Le32(rec) != 0x02014b50)
            return 0;
        total += Le32(rec + 24);
        // Example: a record with a 10-byte name, no extra field and no comment moves on by 56
        // bytes.
        at += sizeof rec + Le16(rec + 28) + Le16(rec + 30) + Le16(rec + 32);
    }
    return total;
}

} // namespace install
