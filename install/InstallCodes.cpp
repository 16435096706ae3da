/*
 * Turns an install step's status into the text the wizard logs. CodeText maps each stop code to a
 * short phrase. Describe builds a status's number, that phrase, and the path and detail when they
 * are set.
 */
#include "install/InstallCodes.h"

namespace install {

// The switch names every enumerator, so the "unknown" at its end is reached only for an int cast
// into Code that no enumerator names.
const char* CodeText(Code code) {
    switch (code) {
    case Code::Ok: return "done";
    case Code::Unnumbered: return "registry value cannot be written";
    case Code::ArchiveMissing: return "archive file missing";
    case Code::ShortSignature: return "fewer than 12 signature bytes";
    case Code::BadSignature: return "signature differs";
    case Code::ShortHeader: return "fewer than 24 header bytes";
    case Code::BadDigestLength: return "digest length byte missing or below 10";
    case Code::ShortDigest: return "digest text shorter than announced";
    case Code::BadRecord: return "entry record short or its stored name cannot be installed";
    case Code::NotDecrypted: return "payload cut short or cannot be staged or decrypted";
    case Code::NotUnzipped: return "payload zip does not hold exactly one member, or nothing extracted";
    case Code::DigestDiffers: return "MD5 digest of the extracted file differs";
    case Code::NotPlaced: return "file not placed";
    case Code::TreeAppDir: return "application directory missing";
    case Code::TreeDocsDir: return "documents directory missing";
    case Code::TreeAppDataDir: return "application data directory missing";
    case Code::TreeData: return "Data folder missing";
    case Code::TreeCache: return "cache folder missing";
    case Code::TreeCacheA: return "cache\\A folder missing";
    case Code::TreeCacheE: return "cache\\E folder missing";
    case Code::TreeCacheP: return "cache\\P folder missing";
    case Code::TreeCacheV: return "cache\\V folder missing";
    case Code::TreeLibrary: return "Library folder missing";
    case Code::TreeProjects: return "Projects folder missing";
    case Code::UninstallKey: return "uninstall key cannot be opened or created";
    case Code::ProgramGroup: return "program group folder missing";
    case Code::ConfigFileMissing: return "configuration file missing or not writable";
    case Code::DemoLibraryMissing: return "audioonly.dll missing or does not load";
    case Code::DemoNoExport: return "audioonly.dll has no MP3ToWAV";
    case Code::DemoConversionFailed: return "demo song conversion failed";
    case Code::TreeDemo1: return "demo1 folder missing";
    // demo2 and demo5 share this one code, so only the status's path tells which folder is
    // missing.
    case Code::TreeDemo2: return "demo2 or demo5 folder missing";
    case Code::TreeTemp: return "temp folder missing";
    case Code::TreePresets: return "presets folder missing";
    }
    return "unknown";
}

// Each part after the code text is joined with ": " and left out when empty. Fail(Code::NotPlaced,
// "C:\x\a.txt") gives "15 (file not placed): C:\x\a.txt", and a default status gives "0 (done)".
std::string Describe(const TStatus& s) {
    // Number() is the enum's int value, so Unnumbered prints as "-1 (registry value cannot be
    // written)".
    std::string text = std::to_string(s.Number()) + " (" + CodeText(s.code) + ")";
    if (!s.path.empty()) text += ": " + s.path;
    if (!s.detail.empty()) text += ": " + s.detail;
    return text;
}

} // namespace install
