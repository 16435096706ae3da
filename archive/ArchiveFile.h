// The installation archive "qptinst.ilb" as a file on disk, for both of its
// readers in setup.exe: the header check and the copy step. The format
// itself (and the one parser of it) is format/IlbFormat.h.
#pragma once
#include <cstdint>
#include <string>

#include "format/IlbFormat.h"
#include "system/UniqueHandle.h"

namespace archive {

// The scramble byte of header and records (a build setting, shared with
// the archive builder).
extern const uint8_t kScrambleByte;

// XORs count bytes with the scramble byte, in place; twice restores them.
void Scramble(void* buffer, size_t count);

// The archive read strictly forward from a file.
class TArchiveFile : public ilb::ByteSource {
public:
    // Opens path for reading (others may read it meanwhile, not change it).
    // False when it cannot be opened; reads then deliver nothing.
    bool Open(const std::string& path);
    void Close() { file_.reset(); }
    size_t Read(void* buffer, size_t count) override;

private:
    sys::TFileHandle file_;
};

// Opens the archive at path and reads its signature and header. Missing
// when there is no file of that name (a folder is none); an archive that
// exists but cannot be opened reads as empty (ShortSignature). On Ok the
// file stands right after the header, ready for ilb::ReadEntries; on any
// other result it is closed.
ilb::ReadStatus OpenArchive(const std::string& path, TArchiveFile& file,
                            ilb::ArchiveHeader& header);

// OpenArchive, then the file is closed: what the header check needs.
ilb::ReadStatus ReadArchiveHeader(const std::string& path, ilb::ArchiveHeader& header);

} // namespace archive
