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
// the calling thread.
//
// The component touches no window itself. The code that owns the windows
// gives it two callbacks: PumpMessages, called at each notification so the
// window repaints while a zip is extracted, and ShowBox, which shows the
// component's own message box. Left empty, no messages are processed and no
// box is shown (a thread without windows).
//
// Errors: the operations answer as the library does (UnzDll.h's UNZ codes,
// a count, or true/false) and report each problem through OnMessage with
// its code. When the library cannot be loaded every operation fails
// cleanly: Count 0, nothing extracted, OnMessage with code 0 and the
// component's box (unless Unattended). Extract always ends with one
// end-of-batch progress event (kind 2) when OnProgress is set, so nothing
// waiting for it hangs.
//
// Exceptions: an exception thrown while the library works (by an event
// handler, or an out-of-memory) cannot unwind through the library's frames.
// It is caught where the library calls back, kept, the library is told to
// stop, and it is thrown again from the operation (List, SetZipFileName,
// Extract) once the library has returned; no end-of-batch event is raised
// then. A window procedure run while messages are processed cannot throw
// through the system's DispatchMessage either: it keeps its exception with
// sys::KeepCurrentException (system/KeptException.h), and the PumpMessages
// callback throws it again right after DispatchMessage returns
// (sys::PumpMessages does), which the component takes over the same way.
#pragma once
#include <windows.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "system/UniqueHandle.h"

struct UnzFunctions;  // unzdll/UnzDll.h

namespace archive {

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

// Shows one of the component's own message boxes (owned by the active
// window); answers like MessageBoxA.
using TZipMessageBox =
    std::function<int(const std::string& text, const std::string& caption, UINT flags)>;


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

    // ---- the window's thread (empty: no messages processed, no box shown)
    std::function<void()> PumpMessages;      // at each notification; may throw
    TZipMessageBox ShowBox;                  // the component's own boxes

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
    void Pump();
    void DllMissing();

    void* owner_;
    std::string zipFileName_;
    int count_ = 0;
    int successCnt_ = 0;
    std::vector<std::string> members_;
    sys::TFileHandle dllFile_;
    sys::TModule dll_;            // freed before its file is let go
    bool loadTried_ = false;
    std::exception_ptr pending_;  // thrown inside a library call, rethrown after it
    std::unique_ptr<UnzFunctions> api_;
};

} // namespace archive
