// Shared helpers of the inspection tests: figures fed to the program, a
// folder used as the system directory, and registry set-up under
// HKEY_LOCAL_MACHINE (every test case runs on its own copy of the prefix,
// and the helpers also clean up after themselves).
#pragma once
#include <windows.h>
#include <string>
#include <vector>

#include "inspection/SystemFigures.h"

// the tests speak the inspection job's own names
using namespace inspection;

// The folder of the running test program, ending with a backslash.
std::string TestExeDir();

// Figures chosen by the test; the system directory is the real one unless
// SystemDir is set.
struct TFakeFigures : ISystemFigures {
    TDisplayMode Mode;
    TOsVersion Os;
    uint32_t Commit = 0;
    std::string SystemDir;     // empty: the real one
    bool SystemDirFails = false;

    TDisplayMode DisplayMode() override { return Mode; }
    TOsVersion OsVersion() override { return Os; }
    uint32_t CommitLimit() override { return Commit; }
    UINT SystemDirectory(char* buffer, UINT size) override;
};

// Points SystemFigures at figures for the lifetime of the object.
class TFiguresGuard {
public:
    explicit TFiguresGuard(ISystemFigures& figures) : saved_(SystemFigures) {
        SystemFigures = &figures;
    }
    ~TFiguresGuard() { SystemFigures = saved_; }
private:
    ISystemFigures* saved_;
};

// A fresh folder under the temporary directory, removed with its files at
// the end; used as the system directory (figures keep the real screen,
// version and memory). While it exists, Wine reads the version resources of
// the files in it instead of answering for its own built-in libraries.
class TTestSystemDir {
public:
    TTestSystemDir();
    ~TTestSystemDir();
    const std::string& Path() const { return path_; }
    // Copies the built fixture fixtures\<fixture>\<file> into the folder.
    void AddFixture(const std::string& fixture, const std::string& file);
    // Writes a file with the given content (no version resource).
    void AddPlainFile(const std::string& file, const std::string& content);
private:
    std::string path_;
    std::vector<std::string> files_;
    struct TForwarding : ISystemFigures {
        std::string dir;
        TDisplayMode DisplayMode() override { return RealSystemFigures().DisplayMode(); }
        TOsVersion OsVersion() override { return RealSystemFigures().OsVersion(); }
        uint32_t CommitLimit() override { return RealSystemFigures().CommitLimit(); }
        UINT SystemDirectory(char* buffer, UINT size) override;
    } figures_;
    ISystemFigures* saved_;
};

// ---- registry under HKEY_LOCAL_MACHINE (paths without leading backslash)
bool RegKeyExists(const std::string& path);
void RegCreateKeyHKLM(const std::string& path);
void RegSetString(const std::string& path, const std::string& name, const std::string& value);
void RegSetDword(const std::string& path, const std::string& name, DWORD value);
void RegSetBinary(const std::string& path, const std::string& name, const std::string& bytes);
void RegDeleteTreeHKLM(const std::string& path);

// Wine's diagnostics provider fails to initialise when the audio device
// enumerator fails, which it does in the test prefix (no sound drivers are
// loaded there). An explicitly empty driver list makes the enumerator work
// without devices; call this before the first use of the provider.
void LetWineDxDiagAnswer();

// While it exists, the DirectX diagnostics provider is not registered on the
// machine, so that creating it fails as on a machine without it.
class TDxDiagProviderRemoved {
public:
    TDxDiagProviderRemoved();
    ~TDxDiagProviderRemoved();
    bool Removed() const { return removed_; }
private:
    bool saved_ = false, removed_ = false;
};

// Removes the key at the end of the scope.
class TRegKeyCleanup {
public:
    explicit TRegKeyCleanup(std::string path) : path_(std::move(path)) {}
    ~TRegKeyCleanup() { RegDeleteTreeHKLM(path_); }
private:
    std::string path_;
};
