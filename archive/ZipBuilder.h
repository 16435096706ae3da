// TZipBuilder: the zip component of the copy step, on our "UnzDll.dll"
// (unzdll/UnzDll.h), which it loads at run time by full path from the folder
// of the running program (or DLLDirectory when set), and only when the file
// there is the UnzDll.dll built with this program (its SHA-256 digest is
// written in at build time). Any other file counts as a library that
// cannot be loaded.
//
// Settings mirror the component the wizard was designed with: Password,
// TempDir, ExtrBaseDir, ExtrOptions (ExtrOverWrite, ExtrDirNames), FSpecArgs
// (empty: every member), ZipFileName. Events are raised synchronously on
// the calling thread, and pending window messages are processed at each
// notification so the window repaints while a zip is extracted.
//
// When the library cannot be loaded every operation fails cleanly: Count 0,
// nothing extracted, OnMessage with code 0 and a message box of its own
// (unless Unattended). Extract always ends with one end-of-batch progress
// event (kind 2) when OnProgress is set, so nothing waiting for it hangs.
//
// Exceptions: an exception thrown while the library works (by an event
// handler, or an out-of-memory) cannot unwind through the library's frames.
// It is caught where the library calls back, kept, the library is told to
// stop, and it is thrown again from the operation (List, SetZipFileName,
// Extract) once the library has returned; no end-of-batch event is raised
// then. A window procedure run while messages are processed cannot throw
// through the system's DispatchMessage either: it keeps its exception with
// sys::KeepCurrentException (system/KeptException.h), and the component
// takes it over the same way right after DispatchMessage returns.
#pragma once
#include <windows.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "system/UniqueHandle.h"

// progress kinds of OnProgress
enum TZipProgress {
    NewFile = 0,       // a member is about to be extracted; FileName names it
    ProgressUpdate = 1,
    EndOfBatch = 2,    // the extraction has ended
    TotalFiles2Process = 3,
    TotalSize2Process = 4,
};

// ExtrOptions flags
enum TExtrOpt : unsigned {
    ExtrDirNames = 1u,   // keep stored folder names (below ExtrBaseDir)
    ExtrOverWrite = 2u,  // replace existing files
};

// Shows one of the component's own message boxes; answers like MessageBoxA.
using TZipMessageBox = std::function<int(HWND owner, const std::string& text,
                                         const std::string& caption, UINT flags)>;

class TZipBuilder {
public:
    explicit TZipBuilder(void* owner = nullptr);
    ~TZipBuilder();
    TZipBuilder(const TZipBuilder&) = delete;
    TZipBuilder& operator=(const TZipBuilder&) = delete;

    // ---- settings
    std::string Password;
    std::string TempDir;
    std::string ExtrBaseDir;
    unsigned ExtrOptions = 0;                // TExtrOpt flags
    std::vector<std::string> FSpecArgs;      // member names; empty: every member
    std::string DLLDirectory;                // empty: the program's own folder
    bool Unattended = false;                 // true: no message boxes of its own
    bool ProcessMessages = true;             // false: no window messages processed at its
                                             // notifications (a thread without windows)
    TZipMessageBox ShowBox;                  // empty: DefaultShowBox()

    // How every component without a ShowBox of its own shows its boxes
    // (empty: MessageBoxA). The wizard sets it once for the whole program.
    static TZipMessageBox& DefaultShowBox();

    // ---- events (Sender is this component)
    std::function<void(void* Sender, int ProgrType, const std::string& FileName,
                       int64_t FileSize)> OnProgress;
    std::function<void(void* Sender, int ErrCode, const std::string& Message)> OnMessage;

    // ---- operations
    // Sets the zip and reads its directory (List).
    void SetZipFileName(const std::string& path);
    const std::string& ZipFileName() const { return zipFileName_; }
    // Reads the directory of ZipFileName: Count and the member names.
    void List();
    int Count() const { return count_; }
    const std::vector<std::string>& Members() const { return members_; }
    // Extracts FSpecArgs (or every member) into ExtrBaseDir; returns the
    // number of files extracted, also kept as SuccessCnt.
    int Extract();
    int SuccessCnt() const { return successCnt_; }
    // The one file member of a zip in memory into the new file targetPath,
    // with Password (UnzDll.h's UnzExtractSingleFromMemory): 0 (UNZ_OK) or
    // the library's error code; raises no event.
    int ExtractSingleFromMemory(const void* zip, uint64_t size, const std::string& memberName,
                                const std::string& targetPath);
    // The same member into memory (UnzDll.h's UnzExtractSingleToMemory):
    // out gets its bytes and dosDate its date (MS-DOS form) when it is at
    // most maxSize bytes; a larger member is not decoded (UNZ_ERR_WRITE).
    // 0 (UNZ_OK) or the library's error code; raises no event.
    int ExtractSingleToMemory(const void* zip, uint64_t size, const std::string& memberName,
                              uint64_t maxSize, std::vector<uint8_t>& out, uint32_t& dosDate);
    // Copies source over target (replaced), keeping the source's date.
    // Returns true on success.
    bool CopyFile(const std::string& source, const std::string& target);

    // whether UnzDll.dll is (or could now be) loaded
    bool DllLoaded();
    // The file of the loaded UnzDll.dll, held since its digest was checked
    // (nobody can write, delete or rename it meanwhile); null when it is not
    // loaded. The install copies the library from it.
    HANDLE DllFile() const { return dllFile_ ? dllFile_.get() : nullptr; }

private:
    friend struct TZipBuilderCallbacks;
    bool Load();
    void RethrowPending();
    void Message(int code, const std::string& text);
    void Progress(int kind, const std::string& name, int64_t size);
    void PumpMessages();
    void DllMissing();

    void* owner_;
    std::string zipFileName_;
    int count_ = 0;
    int successCnt_ = 0;
    std::vector<std::string> members_;
    HMODULE dll_ = nullptr;
    sys::TFileHandle dllFile_;
    bool loadTried_ = false;
    std::exception_ptr pending_;  // thrown inside a library call, rethrown after it
    struct Api;
    Api* api_;
};
