// The archive's stored names (Windows-1252 bytes, format/IlbFormat.h) as
// the file names of this system's ANSI code page, which every file call of
// setup.exe uses. Where that code page is 1252 (Western European Windows)
// the bytes stay as they are; elsewhere each letter is carried over to the
// system's code page, and a name with a letter that code page has not
// cannot be installed as written.
#pragma once
#include <windows.h>

#include <string>

namespace sys {

// stored as an ANSI name of codePage (CP_ACP: the system's); false when a
// letter of it has no place there (ansi is then empty).
bool ArchiveNameAsAnsi(const std::string& stored, std::string& ansi, UINT codePage = CP_ACP);

} // namespace sys
