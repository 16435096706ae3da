// libFuzzer target: UnzDll.dll's zip reading (minizip's walk over the zip
// directory, then unz::DecodeCurrent on every member: traditional
// decryption, inflation, size and CRC checks) must take any bytes without a
// crash or a hang, hand out no more bytes than a member announces, and
// accept a member only when all of them arrived. The zip is read from
// memory; encrypted members are tried with the password of the seeds.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "unzdll/UnzDll.h"  // (before minizip: both name UNZ_OK)
#include "unzdll/ZipMember.h"

namespace {

const char kPassword[] = "fuzz";  // the seeds' members are encrypted with it
const int kMaxMembers = 64;

struct Memory {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

voidpf Open(voidpf opaque, const void*, int) { return opaque; }
uLong Read(voidpf, voidpf stream, void* buf, uLong size) {
    Memory& m = *static_cast<Memory*>(stream);
    size_t n = m.pos < m.size ? m.size - m.pos : 0;
    if (n > size) n = size;
    std::memcpy(buf, m.data + m.pos, n);
    m.pos += n;
    return uLong(n);
}
uLong Write(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T Tell(voidpf, voidpf stream) { return static_cast<Memory*>(stream)->pos; }
long Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    Memory& m = *static_cast<Memory*>(stream);
    uint64_t base = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                    : origin == ZLIB_FILEFUNC_SEEK_CUR ? m.pos
                                                       : m.size;
    if (offset > m.size || base + offset > m.size) return -1;
    m.pos = size_t(base + offset);
    return 0;
}
int Close(voidpf, voidpf) { return 0; }
int Error(voidpf, voidpf) { return 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Memory mem{data, size, 0};
    zlib_filefunc64_def fn{};
    fn.zopen64_file = Open;
    fn.zread_file = Read;
    fn.zwrite_file = Write;
    fn.ztell64_file = Tell;
    fn.zseek64_file = Seek;
    fn.zclose_file = Close;
    fn.zerror_file = Error;
    fn.opaque = &mem;
    unzFile f = unzOpen2_64("fuzz.zip", &fn);
    if (!f) return 0;
    int members = 0;
    for (int rc = unzGoToFirstFile(f); rc == UNZ_OK && members < kMaxMembers;
         rc = unzGoToNextFile(f), ++members) {
        unz::Member m;
        if (!unz::CurrentMember(f, m)) break;
        if (m.IsFolder()) continue;
        bool opened = false;
        uint64_t received = 0;
        int code = unz::DecodeCurrent(
            f, m, kPassword, [&] { return opened = true; },
            [&](const char*, size_t n) {
                if (!opened) std::abort();
                received += n;
                return true;
            });
        if (received > m.info.uncompressed_size) std::abort();
        if (code == UNZ_OK && received != m.info.uncompressed_size) std::abort();
        if (code != UNZ_OK && code != UNZ_ERR_PASSWORD && code != UNZ_ERR_DATA) std::abort();
    }
    unzClose(f);
    return 0;
}
