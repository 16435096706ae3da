// Loading a library only when its file is exactly the one expected: its
// SHA-256 digest must equal the digest recorded at build time. setup.exe
// runs with administrator rights from a folder that strangers may write to
// (a download folder), so a library found there is checked before any of
// its code runs.
//
// The file is opened first and held so that nobody can write, delete or
// rename it; the digest is taken through that handle, and the library is
// loaded while the handle is still held, so the file checked is the file
// loaded. The caller may keep holding it afterwards (a loaded library can
// still be renamed away and replaced), to copy the checked file from it.
#pragma once
#include <windows.h>

#include <string>

#include "system/UniqueHandle.h"

namespace archive {

constexpr size_t kSha256Size = 32;

enum class LibraryCheck {
    Ok,
    CannotOpen,   // missing, a folder, or held open for writing by someone
    Foreign,      // the digest differs: another file than the one built
    LoadFailed,   // the right file, but the loader refused it
};
const char* LibraryCheckText(LibraryCheck c);

class TVerifiedLibrary {
public:
    // Opens and holds fullPath, and compares the SHA-256 digest of its
    // content with expected (kSha256Size bytes).
    LibraryCheck Check(const std::string& fullPath, const unsigned char* expected);
    // Loads the file that Check accepted, by its full path, while it is
    // still held. Null (and LoadFailed as Result()) when Check did not
    // accept it or the loader refuses it.
    HMODULE Load();
    // Hands over the held handle of the checked file (empty when none).
    sys::TFileHandle Release() { return std::move(held_); }
    LibraryCheck Result() const { return result_; }

private:
    std::string path_;
    sys::TFileHandle held_;
    LibraryCheck result_ = LibraryCheck::CannotOpen;
};

// Check, then Load. why (when given) tells what happened; keep (when
// given) receives the held handle of the loaded file, otherwise it is let go.
HMODULE LoadVerifiedLibrary(const std::string& fullPath, const unsigned char* expected,
                            LibraryCheck* why = nullptr, sys::TFileHandle* keep = nullptr);

} // namespace archive
