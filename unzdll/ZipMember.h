// The part of UnzDll.dll's zip reading that needs no Windows: a member of
// the zip directory, and the decoding of one member's data (traditional
// PKWARE decryption, inflation, and the checks of size and CRC). UnzDll.cpp
// opens zips through Windows file functions or from memory and writes
// members to files or memory; the native fuzz target
// (tests/native/ZipReaderFuzzer.cpp) feeds it zips from memory.
//
// Errors: like every function of unzdll/, the answers are UnzDll.h's UNZ
// codes; nothing is thrown but out of memory, which the exported function
// around it turns into UNZ_ERR_INTERNAL.
#pragma once
#include <minizip/unzip.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace unz {

struct Member {
    std::string name;
    unz_file_info64 info{};
    bool IsFolder() const {
        return !name.empty() && (name.back() == '/' || name.back() == '\\');
    }
};

// A zip in memory, read through minizip's file functions. The bytes must
// outlive this and the unzFile opened on it.
class MemoryZip {
public:
    MemoryZip(const void* data, uint64_t size)
        : data_(static_cast<const unsigned char*>(data)), size_(size) {}
    // the zip opened (unzClose it); null when it is not one
    unzFile Open();

private:
    static voidpf ZCALLBACK OpenStream(voidpf opaque, const void*, int);
    static uLong ZCALLBACK Read(voidpf, voidpf stream, void* buf, uLong n);
    static uLong ZCALLBACK Write(voidpf, voidpf, const void*, uLong);
    static ZPOS64_T ZCALLBACK Tell(voidpf, voidpf stream);
    static long ZCALLBACK Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin);
    static int ZCALLBACK Close(voidpf, voidpf);
    static int ZCALLBACK Error(voidpf, voidpf);

    const unsigned char* data_;
    uint64_t size_;
    uint64_t pos_ = 0;
};

// The directory record of the zip's current member; false when damaged.
bool CurrentMember(unzFile f, Member& m);

// What can be told of a member before its data is read: UNZ_ERR_PASSWORD
// when it is encrypted and there is no password, UNZ_ERR_DATA for a method
// other than stored or deflated, else UNZ_OK.
int CheckMember(const Member& m, const char* password);

// Decodes the current member m of f (CheckMember first). open() is called once the member is
// known to be readable (supported method, right password), before the first
// write; write(data, n) receives the plain bytes in order. Returns UnzDll.h's
// UNZ_OK, or UNZ_ERR_PASSWORD (no or wrong password, or damaged encrypted
// data), UNZ_ERR_DATA (damaged or unsupported data, more or fewer bytes than
// the directory announces, CRC mismatch), UNZ_ERR_WRITE (open or write
// returned false).
int DecodeCurrent(unzFile f, const Member& m, const char* password,
                  const std::function<bool()>& open,
                  const std::function<bool(const char* data, size_t n)>& write);

// DecodeCurrent into memory: the member's plain bytes to `out`, which has
// room for all m.info.uncompressed_size of them; the same code. A deflated
// member is read whole and inflated in one go by libdeflate (about twice as
// fast as zlib's inflate); on any trouble with it the member is decoded once
// more by DecodeCurrent, which gives the code.
int DecodeCurrentWhole(unzFile f, const Member& m, const char* password, char* out);

} // namespace unz
