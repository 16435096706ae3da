// Every stop of the program, by its number. A job that cannot go on returns
// a TStatus naming one of these codes; only the wizard turns it into the
// error box "Critical Error :<number>" and ends the program. The numbers are
// fixed: users and support quote them. The gaps (29, 36-38, 40) were never
// given out. Plain C++.
#pragma once
#include <string>
#include <utility>

namespace product {

enum class Code : int {
    Ok = 0,
    // a failure without a number of its own (a registry value that cannot be
    // written once the key is open): the wizard raises it as an error
    Unnumbered = -1,

    // the archive header check at start-up
    HeaderArchiveMissing = 1,
    HeaderShortSignature = 2,
    HeaderBadSignature = 3,
    HeaderShort = 4,
    // the copy step
    ArchiveMissing = 5,
    ShortSignature = 6,
    BadSignature = 7,
    ShortHeader = 8,
    BadDigestLength = 9,
    ShortDigest = 10,
    BadRecord = 11,
    NotDecrypted = 12,
    NotUnzipped = 13,
    DigestDiffers = 14,
    NotPlaced = 15,
    // the directory tree (its rows in product/Names.h)
    TreeAppDir = 16,
    TreeDocsDir = 17,
    TreeAppDataDir = 18,
    TreeData = 19,
    TreeCache = 20,
    TreeCacheA = 21,
    TreeCacheE = 22,
    TreeCacheP = 23,
    TreeCacheV = 24,
    TreeLibrary = 25,
    TreeProjects = 26,
    // the uninstall entry and the shortcuts
    UninstallKey = 27,
    ProgramGroup = 28,
    // the uninstall: the entry (the entry is untouched) ...
    NoUninstallKey = 30,
    NoInstallLocation = 31,
    // ... and the install location read from it, refused by the guard
    // (uninstall/Guard.h; the entry is already deleted, no file touched)
    LocationNotOwn = 32,
    LocationIsWindows = 33,
    LocationIsPrograms = 34,
    LocationIsProgramFiles = 35,
    // the configuration step
    ConfigFileMissing = 39,
    ComponentEncoder = 41,
    ComponentConverter = 42,
    DemoLibraryMissing = 43,
    DemoNoExport = 44,
    DemoConversionFailed = 45,
    ComponentPlugin = 46,
    ComponentL3Codec = 47,
    // the directory tree, later rows
    TreeDemo1 = 48,
    TreeDemo2 = 49,
    TreeTemp = 50,
    ComponentShellExtension = 51,
    TreePresets = 52,
};

// Each stop code with what it means, in a few words (the run's log uses
// these texts; the user sees only the number).
struct TCodeText {
    Code code;
    const char* text;
};
inline constexpr TCodeText kStopCodes[] = {
    {Code::HeaderArchiveMissing, "archive file missing beside the setup program"},
    {Code::HeaderShortSignature, "archive header: fewer than 12 signature bytes"},
    {Code::HeaderBadSignature, "archive header: signature differs"},
    {Code::HeaderShort, "archive header: fewer than 24 header bytes"},
    {Code::ArchiveMissing, "archive file missing"},
    {Code::ShortSignature, "fewer than 12 signature bytes"},
    {Code::BadSignature, "signature differs"},
    {Code::ShortHeader, "fewer than 24 header bytes"},
    {Code::BadDigestLength, "digest length byte missing or below 10"},
    {Code::ShortDigest, "digest text shorter than announced"},
    {Code::BadRecord, "entry record short or its stored name cannot be installed"},
    {Code::NotDecrypted, "payload cut short or cannot be staged or decrypted"},
    {Code::NotUnzipped, "payload zip does not hold exactly one member, or nothing extracted"},
    {Code::DigestDiffers, "MD5 digest of the extracted file differs"},
    {Code::NotPlaced, "file not placed"},
    {Code::TreeAppDir, "application directory missing"},
    {Code::TreeDocsDir, "documents directory missing"},
    {Code::TreeAppDataDir, "application data directory missing"},
    {Code::TreeData, "Data folder missing"},
    {Code::TreeCache, "cache folder missing"},
    {Code::TreeCacheA, "cache\\A folder missing"},
    {Code::TreeCacheE, "cache\\E folder missing"},
    {Code::TreeCacheP, "cache\\P folder missing"},
    {Code::TreeCacheV, "cache\\V folder missing"},
    {Code::TreeLibrary, "Library folder missing"},
    {Code::TreeProjects, "Projects folder missing"},
    {Code::UninstallKey, "uninstall key cannot be opened or created"},
    {Code::ProgramGroup, "program group folder missing"},
    {Code::NoUninstallKey, "uninstall key cannot be opened"},
    {Code::NoInstallLocation, "uninstall entry has no install location"},
    {Code::LocationNotOwn,
     "no folder of its own (too short, not a full local path, a drive root, or a protected "
     "folder or one containing it)"},
    {Code::LocationIsWindows, "the Windows folder"},
    {Code::LocationIsPrograms, "the shared Start-menu programs folder"},
    {Code::LocationIsProgramFiles, "the program-files folder"},
    {Code::ConfigFileMissing, "configuration file missing or not writable"},
    {Code::ComponentEncoder, "audio encoder component not registered"},
    {Code::ComponentConverter, "audio type converter component not registered"},
    {Code::DemoLibraryMissing, "audioonly.dll missing or does not load"},
    {Code::DemoNoExport, "audioonly.dll has no MP3ToWAV"},
    {Code::DemoConversionFailed, "demo song conversion failed"},
    {Code::ComponentPlugin, "Norvex plugin component not registered"},
    {Code::ComponentL3Codec, "L3codec component not registered"},
    {Code::TreeDemo1, "demo1 folder missing"},
    {Code::TreeDemo2, "demo2 or demo5 folder missing"},
    {Code::TreeTemp, "temp folder missing"},
    {Code::ComponentShellExtension, "shell extension component not registered"},
    {Code::TreePresets, "presets folder missing"},
};

// What a code means: its row of kStopCodes, "done" for Ok, "registry value
// cannot be written" for Unnumbered, "unknown" for any other number.
const char* CodeText(Code code);

// The result of every job: Ok, or the stop code with the path it failed on
// and a detail (the system's error text, a reader's finding, the cause for
// the run's log).
struct TStatus {
    Code code = Code::Ok;
    std::string path;
    std::string detail;
    bool Ok() const { return code == Code::Ok; }
    int Number() const { return static_cast<int>(code); }
    static TStatus Fail(Code c, std::string p, std::string d = std::string()) {
        return TStatus{c, std::move(p), std::move(d)};
    }
};

// "14 (MD5 digest of the extracted file differs): C:\x\0001a.txt: detail"
std::string Describe(const TStatus& s);

} // namespace product
