// The demo projects: the two demo songs arrive as MP3 files and are turned
// into WAV files by the conversion routine of the application's own
// "audioonly.dll"; then the MP3 sources go, "demo2" gets its own copy of the
// first song, and three files that the two-folder placement of the demo
// entries leaves in the wrong folder are removed.
//
// Files, below the projects folder (ProjectsDir, ends with a backslash):
//   "demo1\THE LION.MP3"     source 1; deleted after the conversions
//   "demo1\THE LION.WAV"     target 1 (source 1 with ".WAV"); copied to demo2
//   "demo5\petshopboys.mp3"  source 2; deleted after the conversions
//   "demo5\petshopboys.wav"  target 2 (source 2 with ".wav")
//   "demo2\THE LION.WAV"     copy of target 1, replacing an existing file
//   "demo2\THE LION.MP3"     deleted
//   "demo1\demo2.qptp"       deleted
//   "demo2\demo1.qptp"       deleted
// Deletions and the copy are not checked: a file already gone is no error.
// None of them goes through a link, and the copy is written beside its
// target and renamed over it (a hard-linked target's other name keeps its
// content). A WAV file already at a conversion's target is removed as a name
// before the routine writes there; one that cannot be (a read-only file, a
// link the system follows) stops the step with code 45 before anything is
// converted.
//
// Conversion routine: export "MP3ToWAV" of AppDir + "audioonly.dll",
//   void __stdcall MP3ToWAV(HWND owner, const char* source, const char* target,
//                           unsigned char* result)
// owner is the wizard window; result points to a one-byte flag the routine
// sets, 0 meaning failure. Both calls share one flag, and the flag as the
// second call left it decides. The library is loaded by its full path (its
// own folder searched for what it needs) only for the two calls.
#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

#include "install/Errors.h"

namespace install {

const char* const kConversionLibrary = "audioonly.dll";
const char* const kConversionExport = "MP3ToWAV";
using MP3ToWAVFn = void(WINAPI*)(HWND owner, const char* source, const char* target,
                                 unsigned char* result);

// A song and the extension of its converted file (the case follows the
// source name's).
struct TDemoSong {
    const char* Source;         // below the projects folder
    const char* WavExtension;
};
inline constexpr std::array<TDemoSong, 2> kDemoSongs{{
    {"demo1\\THE LION.MP3", ".WAV"},
    {"demo5\\petshopboys.mp3", ".wav"},
}};
// where the first converted song is copied
const char* const kDemo2SongCopy = "demo2\\THE LION.WAV";
// left behind by the two-folder placement, removed in this order
inline constexpr std::array<const char*, 3> kDemoStrays{{
    "demo2\\THE LION.MP3",
    "demo1\\demo2.qptp",
    "demo2\\demo1.qptp",
}};

// A path with the extension of its file name replaced (or added).
std::string ChangeFileExt(const std::string& path, const std::string& extension);

// Converts, copies and deletes as above. On a failure (codes
// DemoLibraryMissing 43, DemoNoExport 44, DemoConversionFailed 45, with the
// library's or the second song's path) nothing has been deleted or copied:
// the MP3 files are still in place.
product::TStatus PrepareDemoProjects(const std::string& appDir, const std::string& projectsDir,
                            HWND owner);

} // namespace install
