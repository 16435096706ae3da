// Library loading that cannot be redirected by files planted beside
// setup.exe (a download folder is full of strangers' DLLs).
#pragma once
#include <windows.h>
#include <string>

// Called first thing at start: later LoadLibrary calls (and delay-loaded
// imports) search only the system directory, never the program's folder or
// the current directory.
void RestrictDllSearchPath();

// Loads a library the program names itself, by its full path; the library's
// own dependencies are found beside it or in the system directory. Returns
// null (with GetLastError set) for a relative path or a failed load.
HMODULE LoadLibraryFullPath(const std::string& fullPath);
