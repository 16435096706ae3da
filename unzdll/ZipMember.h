// The part of UnzDll.dll's zip reading that needs no Windows: a member of
// the zip directory, and the decoding of one member's data (traditional
// PKWARE decryption, inflation, and the checks of size and CRC). UnzDll.cpp
// opens zips through Windows file functions and writes members to files;
// the native fuzz target (tests/native/ZipReaderFuzzer.cpp) feeds it zips
// from memory.
#pragma once
#include <minizip/unzip.h>

#include <cstddef>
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

} // namespace unz
