// The numbered stops of the install job, as the wizard shows them in its
// error box "Critical Error :<code>". The numbers are fixed: users and
// support quote them. Every install step returns a TStatus that names the
// code and the path it failed on; only the wizard turns it into the box.
#pragma once
#include <string>

namespace install {

enum class Code : int {
    Ok = 0,
    // a failure without a number of its own (a registry value that cannot be
    // written once the key is open): the wizard raises it as an error
    Unnumbered = -1,
    // the copy step
    ArchiveMissing = 5,      // the archive is not beside the setup program
    ShortSignature = 6,      // fewer than 12 signature bytes
    BadSignature = 7,        // signature differs
    ShortHeader = 8,         // fewer than 24 header bytes
    BadDigestLength = 9,     // digest length byte missing or below 10
    ShortDigest = 10,        // digest text shorter than announced
    BadRecord = 11,          // fewer than 32 record bytes, or a stored name that cannot be installed
    NotDecrypted = 12,       // payload cut short, not stageable, or not decryptable
    NotUnzipped = 13,        // the zip does not hold exactly one member, or nothing was extracted
    DigestDiffers = 14,      // MD5 of the extracted file differs (or the file cannot be held)
    NotPlaced = 15,          // move, copy into demo2, deletion or presets extraction failed
    // the directory tree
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
    UninstallKey = 27,       // the uninstall key cannot be opened or created
    ProgramGroup = 28,       // the Start-menu program group cannot be created
    // the configuration step (the components' own codes, 41, 42, 46, 47 and
    // 51, are in the component list, system/ComponentRegistration.h)
    ConfigFileMissing = 39,     // the configuration file is missing or a key cannot be written
    DemoLibraryMissing = 43,    // audioonly.dll is missing or does not load
    DemoNoExport = 44,          // audioonly.dll has no MP3ToWAV
    DemoConversionFailed = 45,  // the result flag was 0 after the second conversion
    // the directory tree, later rows
    TreeDemo1 = 48,
    TreeDemo2 = 49,          // "demo2" and "demo5" alike
    TreeTemp = 50,
    TreePresets = 52,
};

// What a code means, in a few words.
const char* CodeText(Code code);

// The result of an install step: Ok, or the code with the path it failed on
// and a detail (the system's error text, a reader's finding).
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

} // namespace install
