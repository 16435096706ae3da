#include "install/DemoProjects.h"

#include "system/FileOps.h"
#include "system/Files.h"
#include "system/RunLog.h"
#include "system/SafeLoad.h"
#include "system/UniqueHandle.h"

namespace install {

using namespace product;

std::string ChangeFileExt(const std::string& path, const std::string& extension) {
    const size_t dot = path.find_last_of(".\\/:");
    if (dot == std::string::npos || path[dot] != '.')
        return path + extension;
    return path.substr(0, dot) + extension;
}

TStatus PrepareDemoProjects(const std::string& appDir, const std::string& projectsDir,
                            HWND owner) {
    std::array<std::string, kDemoSongs.size()> sources, targets;
    for (size_t i = 0; i < kDemoSongs.size(); ++i) {
        sources[i] = projectsDir + kDemoSongs[i].Source;
        targets[i] = ChangeFileExt(sources[i], kDemoSongs[i].WavExtension);
    }
    unsigned char converted = 0;
    const std::string libraryPath = appDir + kConversionLibrary;
    {
        sys::TModule library(LoadLibraryFullPath(libraryPath));
        if (!library)
            return TStatus::Fail(Code::DemoLibraryMissing, libraryPath,
                                 sys::SystemErrorText(GetLastError()));
        auto convert =
            reinterpret_cast<MP3ToWAVFn>(GetProcAddress(library.get(), kConversionExport));
        if (!convert)   // unloaded on the way out
            return TStatus::Fail(Code::DemoNoExport, libraryPath, kConversionExport);
        // The routine writes its file by path: a name already there goes
        // first, as a name (a link, or another name of a foreign file, is
        // never written into). One that cannot go stops the step as a
        // failed conversion would, with nothing converted or deleted.
        for (const std::string& target : targets) {
            sys::DeleteFileNoFollow(target, false);
            if (GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES)
                return TStatus::Fail(Code::DemoConversionFailed, target,
                                     "the converted song's name is taken and cannot be freed");
        }
        for (size_t i = 0; i < kDemoSongs.size(); ++i)
            convert(owner, sources[i].c_str(), targets[i].c_str(), &converted);
    }   // unloaded before the flag is looked at
    if (converted == 0)
        return TStatus::Fail(Code::DemoConversionFailed, sources.back(),
                             "the result flag is 0");
    // deleted as plain deletions (attributes as they are), but never through
    // a link; the copy is written beside its target and renamed over it, so
    // a target that is a link or another name of a foreign file is replaced
    // as a name, never written into
    for (const std::string& source : sources)
        sys::DeleteFileNoFollow(source, false);
    sys::CopyFileOver(targets[0], projectsDir + kDemo2SongCopy);
    for (const char* stray : kDemoStrays)
        sys::DeleteFileNoFollow(projectsDir + stray, false);
    return TStatus();
}

} // namespace install
