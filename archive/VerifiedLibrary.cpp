/*
 * Loads a library only when its file's SHA-256 digest equals an expected one, holding the file
 * open for shared reading from the hash through the load, so it cannot be changed in between.
 * Check opens the file, hashes it through the held handle and records the outcome in result_. Load
 * runs only after an Ok result with the handle still held. LoadVerifiedLibrary runs the two in
 * that order and can pass the held handle on to the caller.
 */
#include "archive/VerifiedLibrary.h"

#include <cryptopp/sha.h>

#include <cstring>
#include <vector>

#include "system/SafeLoad.h"

namespace archive {

const char* LibraryCheckText(LibraryCheck c) {
    switch (c) {
    case LibraryCheck::Ok: return "the expected library";
    case LibraryCheck::CannotOpen: return "the library file cannot be opened";
    case LibraryCheck::Foreign: return "the library file is not the one built with this program";
    case LibraryCheck::LoadFailed: return "the library cannot be loaded";
    }
    return "unknown";
}

LibraryCheck TVerifiedLibrary::Check(const std::string& fullPath, const unsigned char* expected) {
    // path_ is kept even when the open fails; Load reads it only after an Ok result.
    path_ = fullPath;
    // Shared for reading only: while held, the file cannot be written,
    // deleted or renamed (and a file someone holds for writing is refused).
    held_.reset(CreateFileA(fullPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!held_) return result_ = LibraryCheck::CannotOpen;

    CryptoPP::SHA256 sha;
    // The file is hashed in 64 KiB chunks. A failing read drops the handle and counts as
    // CannotOpen, the same as a failed open.
    std::vector<unsigned char> chunk(1 << 16);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(held_.get(), chunk.data(), DWORD(chunk.size()), &got, nullptr)) {
            held_.reset();
            return result_ = LibraryCheck::CannotOpen;
        }
        // A read of zero bytes is the end of the file; an empty file yields the digest of empty
        // input.
        if (got == 0) break;
        sha.Update(chunk.data(), got);
    }
    unsigned char digest[CryptoPP::SHA256::DIGESTSIZE];
    sha.Final(digest);
    static_assert(CryptoPP::SHA256::DIGESTSIZE == kSha256Size, "SHA-256 digest size");
    if (std::memcmp(digest, expected, kSha256Size) != 0) {
        // A file with the wrong digest is let go at once, so nothing stays held for it.
        held_.reset();
        return result_ = LibraryCheck::Foreign;
    }
    return result_ = LibraryCheck::Ok;
}

HMODULE TVerifiedLibrary::Load() {
    if (result_ != LibraryCheck::Ok || !held_) {
        // Load after a failed Check keeps that failure as the result. After an Ok Check whose
        // handle has since been handed over by Release, it reports LoadFailed instead.
        if (result_ == LibraryCheck::Ok) result_ = LibraryCheck::LoadFailed;
        return nullptr;
    }
    HMODULE module = LoadLibraryFullPath(path_);
    if (!module) {
        held_.reset();
        result_ = LibraryCheck::LoadFailed;
    }
    return module;
}

HMODULE LoadVerifiedLibrary(const std::string& fullPath, const unsigned char* expected,
                            LibraryCheck* why, sys::TFileHandle* keep) {
    TVerifiedLibrary lib;
    HMODULE module = nullptr;
    if (lib.Check(fullPath, expected) == LibraryCheck::Ok) module = lib.Load();
    // why gets the result of the last step that ran: Check's when it refused the file, otherwise
    // Load's.
    if (why) *why = lib.Result();
    // The handle is passed on only when the library loaded; otherwise lib closes it when it goes
    // out of scope.
    if (keep && module) *keep = lib.Release();
    return module;
}

} // namespace archive
