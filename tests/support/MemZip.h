// Single-member zip archives in memory, for tests: the payload zips of the
// installation archive (the builder writes the same bytes as a stream,
// tools/ZipStream.h). Plain C++ on zlib (no Windows headers), with the
// traditional PKWARE encryption done here, so the native and the Windows
// builds write byte-for-byte the same kind of zip. (Debian's 64-bit
// libminizip cannot be used for this: its crypt.h indexes zlib's 32-bit CRC
// table as unsigned long, and its unzip is built without decryption.)
#pragma once
#include <functional>
#include <string>

#include "tools/ZipStream.h"

namespace ilb {

// Zips `content` as the one member `memberName` (deflated), encrypted with
// traditional PKWARE encryption under `password` when it is not empty.
// onChunk, when set, hears how many content bytes are packed so far.
// The member's time and the encryption header come from `stamp`, or from
// the clock and the random source when it is null. False when the content
// is too large for a plain (non-zip64) zip. The archive builder writes the
// same bytes as a stream (ZipStream.h).
bool ZipSingle(const std::string& memberName, const std::string& content,
               const std::string& password, std::string& zip,
               const std::function<void(size_t)>& onChunk = {},
               const ZipStamp* stamp = nullptr);

// Reads a zip held in memory that must hold exactly one member; gives its
// stored name and content (decrypted with `password` when the member is
// encrypted). False with a reason in `error` for anything else: not a zip,
// member count other than 1, wrong password, damaged data.
bool UnzipSingle(const std::string& zip, const std::string& password, std::string& memberName,
                 std::string& content, std::string& error);

} // namespace ilb
