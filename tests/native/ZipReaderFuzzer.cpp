// libFuzzer target: UnzDll.dll's zip reading (minizip's walk over the zip
// directory, then unz::DecodeCurrent on every member: traditional
// decryption, inflation, size and CRC checks) must take any bytes without a
// crash or a hang, hand out no more bytes than a member announces, and
// accept a member only when all of them arrived; and the decoding into
// memory in one go (libdeflate for deflated members) must give the same code
// and bytes as the streamed one (zlib). The zip is read from memory;
// encrypted members are tried with the password of the seeds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "unzdll/UnzDll.h"  // (before minizip: both name UNZ_OK)
#include "unzdll/ZipMember.h"

namespace {

const char kPassword[] = "fuzz";  // the seeds' members are encrypted with it
const int kMaxMembers = 64;
const uint64_t kMaxWhole = 16 << 20;   // members decoded into memory as well

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unz::MemoryZip mem(data, size);
    unzFile f = mem.Open();
    if (!f) return 0;
    int members = 0;
    for (int rc = unzGoToFirstFile(f); rc == UNZ_OK && members < kMaxMembers;
         rc = unzGoToNextFile(f), ++members) {
        unz::Member m;
        if (!unz::CurrentMember(f, m)) break;
        if (m.IsFolder()) continue;
        bool opened = false;
        uint64_t received = 0;
        std::string streamed;
        int code = unz::DecodeCurrent(
            f, m, kPassword, [&] { return opened = true; },
            [&](const char* d, size_t n) {
                if (!opened) std::abort();
                received += n;
                if (received <= kMaxWhole) streamed.append(d, n);
                return true;
            });
        if (m.info.uncompressed_size <= kMaxWhole) {
            std::vector<char> whole(size_t(m.info.uncompressed_size) + 1);
            int wholeCode = unz::DecodeCurrentWhole(f, m, kPassword, whole.data());
            if (wholeCode != code) std::abort();
            if (code == UNZ_OK && std::string(whole.data(), streamed.size()) != streamed) std::abort();
        }
        if (received > m.info.uncompressed_size) std::abort();
        if (code == UNZ_OK && received != m.info.uncompressed_size) std::abort();
        if (code != UNZ_OK && code != UNZ_ERR_PASSWORD && code != UNZ_ERR_DATA) std::abort();
    }
    unzClose(f);
    return 0;
}
