#include "install/DemoProjects.h"

#include "system/SafeLoad.h"
#include "system/UniqueHandle.h"

namespace install {

std::string ChangeFileExt(const std::string& path, const std::string& extension) {
    const size_t dot = path.find_last_of(".\\/:");
    if (dot == std::string::npos || path[dot] != '.')
        return path + extension;
    return path.substr(0, dot) + extension;
}

const char* DemoStatusText(DemoStatus s) {
    switch (s) {
    case DemoStatus::Ok: return "demo projects prepared";
    case DemoStatus::LibraryMissing: return "audioonly.dll is missing or does not load";
    case DemoStatus::NoExport: return "audioonly.dll has no MP3ToWAV";
    case DemoStatus::ConversionFailed: return "the demo song conversion failed";
    }
    return "?";
}

int32_t DemoErrorCode(DemoStatus s) {
    switch (s) {
    case DemoStatus::Ok: return 0;
    case DemoStatus::LibraryMissing: return 43;
    case DemoStatus::NoExport: return 44;
    case DemoStatus::ConversionFailed: return 45;
    }
    return 0;
}

DemoStatus PrepareDemoProjects(const std::string& appDir, const std::string& projectsDir,
                               HWND owner) {
    std::array<std::string, kDemoSongs.size()> sources, targets;
    for (size_t i = 0; i < kDemoSongs.size(); ++i) {
        sources[i] = projectsDir + kDemoSongs[i].Source;
        targets[i] = ChangeFileExt(sources[i], kDemoSongs[i].WavExtension);
    }
    unsigned char converted = 0;
    {
        sys::TModule library(LoadLibraryFullPath(appDir + kConversionLibrary));
        if (!library)
            return DemoStatus::LibraryMissing;
        auto convert =
            reinterpret_cast<MP3ToWAVFn>(GetProcAddress(library.get(), kConversionExport));
        if (!convert)
            return DemoStatus::NoExport;   // unloaded on the way out
        for (size_t i = 0; i < kDemoSongs.size(); ++i)
            convert(owner, sources[i].c_str(), targets[i].c_str(), &converted);
    }   // unloaded before the flag is looked at
    if (converted == 0)
        return DemoStatus::ConversionFailed;
    for (const std::string& source : sources)
        DeleteFileA(source.c_str());
    CopyFileA(targets[0].c_str(), (projectsDir + kDemo2SongCopy).c_str(), FALSE);
    for (const char* stray : kDemoStrays)
        DeleteFileA((projectsDir + stray).c_str());
    return DemoStatus::Ok;
}

} // namespace install
