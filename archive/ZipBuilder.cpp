/*
 * Runs the copy step's zip operations through functions taken from a digest-checked UnzDll.dll,
 * which is loaded on first use. Every operation calls Load first and, when it fails, reports
 * through DllMissing instead. The library calls back through TZipBuilderCallbacks, which turn an
 * exception into pending_ and answer 1 so the library stops. The operation throws it again once
 * the library call has returned. List fills count_ and members_, Extract fills successCnt_, and
 * Message and Progress raise the events, then pump the window's messages.
 */
#include "archive/ZipBuilder.h"

#include "archive/VerifiedLibrary.h"
#include "product/SetupFiles.h"
#include "system/Process.h"
#include "unzdll/UnzDll.h"

// kUnzDllSha256: the digest of the UnzDll.dll built with this program
#include "UnzDllDigest.h"

namespace archive {

// The library's callbacks, forwarded to the events. They are the boundary:
// nothing thrown beyond them may reach the library's frames, so whatever
// is thrown is kept for the operation to throw again, and the library is
// told to stop (answer 1).
struct TZipBuilderCallbacks {
    template <class Fn>
    static int Guard(void* c, Fn fn) noexcept {
        auto* zip = static_cast<TZipBuilder*>(c);
        // Once an exception is pending, later callbacks skip their handlers and just answer 1.
        // Only the first exception is kept, and the library keeps being told to stop.
        if (zip->pending_) return 1;
        try {
            fn(*zip);
            return 0;
        } catch (...) {
            zip->pending_ = std::current_exception();
            return 1;
        }
    }
    static int UNZ_API AddMember(void* c, const char* name, unsigned long long) {
        // The member size is ignored; a null name is stored as an empty string.
        return Guard(c, [&](TZipBuilder& z) { z.members_.push_back(name ? name : ""); });
    }
    static int UNZ_API Progress(void* c, int kind, const char* name, unsigned long long size) {
        if (kind == UNZ_PROGRESS_END) return 0;  // Extract raises it once, itself
        return Guard(c, [&](TZipBuilder& z) { z.Progress(kind, name ? name : "", int64_t(size)); });
    }
    static int UNZ_API Message(void* c, int code, const char* text) {
        return Guard(c, [&](TZipBuilder& z) { z.Message(code, text ? text : ""); });
    }
};

// api_ exists from the start so Load can fill it; the library itself is not loaded here.
TZipBuilder::TZipBuilder(void* owner) : owner_(owner), api_(std::make_unique<UnzFunctions>()) {}

// Members are destroyed in reverse order of declaration: api_ first, then dll_ frees the module,
// and only then does dllFile_ close the held file.
TZipBuilder::~TZipBuilder() = default;

bool TZipBuilder::Load() {
    if (dll_) return true;
    // A failed load is never tried again for this component; each later operation fails at once
    // and reports DllMissing.
    if (loadTried_) return false;
    loadTried_ = true;
    std::string dir = DLLDirectory.empty() ? sys::ProgramFolder() : DLLDirectory;
    // A separator is added only when missing: "C:\Setup" becomes "C:\Setup\" before the file name
    // is appended.
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
    sys::TModule h(archive::LoadVerifiedLibrary(dir + product::kUnzDllFile, kUnzDllSha256,
                                                nullptr, &dllFile_));
    if (!h) return false;
    // When the library lacks a function api_ needs, the module is freed and its file let go.
    // Because loadTried_ is already set, the load counts as failed for good.
    if (!api_->Load([&](const char* name) { return GetProcAddress(h.get(), name); })) {
        h.reset();
        dllFile_.reset();
        return false;
    }
    // dll_, which Load tests first, is set only after every function was found.
    dll_ = std::move(h);
    return true;
}

void TZipBuilder::RethrowPending() {
    if (!pending_) return;
    std::exception_ptr e = pending_;
    // pending_ is cleared before the rethrow, so the next operation starts without a pending
    // exception and the callbacks run their handlers again.
    pending_ = nullptr;
    std::rethrow_exception(e);
}

bool TZipBuilder::DllLoaded() { return Load(); }

// What the pump throws (a window procedure's kept exception) comes out
// here, inside the callback boundary, and ends the library call.
void TZipBuilder::Pump() {
    if (PumpMessages) PumpMessages();
}

void TZipBuilder::Message(int code, const std::string& text) {
    if (OnMessage) OnMessage(this, code, text);
    Pump();
}

void TZipBuilder::Progress(int kind, const std::string& name, int64_t size) {
    if (OnProgress) OnProgress(this, kind, name, size);
    Pump();
}

void TZipBuilder::DllMissing() {
    std::string text = "Unable to load UnzDll.dll";
    Message(0, text);
    if (!Unattended && ShowBox) ShowBox(text, "Error", MB_OK | MB_ICONERROR);
}

void TZipBuilder::SetZipFileName(const std::string& path) {
    zipFileName_ = path;
    // Setting the name lists the zip at once; an empty path just clears Count and the member
    // names, without loading the library.
    List();
}

void TZipBuilder::List() {
    count_ = 0;
    members_.clear();
    if (zipFileName_.empty()) return;
    if (!Load()) {
        DllMissing();
        return;
    }
    // The library answers the member count, or a negative error code.
    int n = api_->List(zipFileName_.c_str(), TZipBuilderCallbacks::AddMember, this);
    // When a handler threw, the names gathered so far are dropped and count_ stays 0 before the
    // exception comes out.
    if (pending_) members_.clear();
    RethrowPending();
    if (n < 0) {
        members_.clear();
        // The error code is reported as a positive number (-n).
        Message(-n, "Cannot read the zip file " + zipFileName_);
        return;
    }
    count_ = n;
}

int TZipBuilder::Extract() {
    successCnt_ = 0;
    if (!Load()) {
        DllMissing();
        // End-of-batch is raised even when the library is missing, so nothing waiting for it
        // hangs.
        Progress(EndOfBatch, "", 0);
        return 0;
    }
    unsigned flags = 0;
    if (ExtrOptions & ExtrOverWrite) flags |= UNZ_OVERWRITE;
    if (ExtrOptions & ExtrDirNames) flags |= UNZ_KEEP_DIRS;
    std::string base = ExtrBaseDir;
    const char* password = Password.c_str();

    if (FSpecArgs.empty()) {
        // The library itself reports each member here through the callbacks. A kept exception is
        // thrown before the end-of-batch event, so none is raised then.
        successCnt_ = api_->ExtractAll(zipFileName_.c_str(), password, base.c_str(), flags,
                                       TZipBuilderCallbacks::Progress,
                                       TZipBuilderCallbacks::Message, this);
        RethrowPending();
    } else {
        // ExtractOne takes no callbacks, so the component raises NewFile itself for each name. A
        // failed member is reported with its code and the loop goes on; an exception from a
        // handler here leaves Extract directly, without end-of-batch.
        for (const std::string& spec : FSpecArgs) {
            Progress(NewFile, spec, 0);
            int rc = api_->ExtractOne(zipFileName_.c_str(), spec.c_str(), password, base.c_str(),
                                      flags);
            if (rc == UNZ_OK)
                ++successCnt_;
            else
                Message(rc, "Cannot extract " + spec + " (code " + std::to_string(rc) + ")");
        }
    }
    Progress(EndOfBatch, "", 0);
    return successCnt_;
}

int TZipBuilder::ExtractSingleFromMemory(const void* zip, uint64_t size,
                                         const std::string& memberName,
                                         const std::string& targetPath) {
    if (!Load()) {
        DllMissing();
        // Without the library the answer is UNZ_ERR_OPEN, after DllMissing.
        return UNZ_ERR_OPEN;
    }
    return api_->ExtractSingleFromMemory(zip, size, memberName.c_str(), Password.c_str(),
                                         targetPath.c_str());
}

int TZipBuilder::ExtractSingleToMemory(const void* zip, uint64_t size,
                                       const std::string& memberName, uint64_t maxSize,
                                       std::vector<uint8_t>& out, uint32_t& dosDate) {
    out.clear();
    if (!Load()) {
        DllMissing();
        return UNZ_ERR_OPEN;
    }
    unsigned long long memberSize = 0;
    unsigned long date = 0;
    // the first call finds the member and tells its size, the second decodes it
    int rc = api_->ExtractSingleToMemory(zip, size, memberName.c_str(), Password.c_str(),
                                         nullptr, 0, &memberSize, &date);
    // The size probe may answer UNZ_OK or UNZ_ERR_WRITE (no buffer was given); any other code is
    // returned as it is.
    if (rc != UNZ_OK && rc != UNZ_ERR_WRITE) return rc;
    // A member larger than maxSize is never decoded: with maxSize 1 MiB, a 2 MiB member returns
    // UNZ_ERR_WRITE with out empty.
    if (memberSize > maxSize) return UNZ_ERR_WRITE;
    out.resize(size_t(memberSize));
    rc = api_->ExtractSingleToMemory(zip, size, memberName.c_str(), Password.c_str(),
                                     out.data(), memberSize, &memberSize, &date);
    if (rc != UNZ_OK) {
        // On failure out is emptied, so no partial bytes are returned; dosDate is written only on
        // success.
        out.clear();
        return rc;
    }
    dosDate = uint32_t(date);
    return UNZ_OK;
}

bool TZipBuilder::CopyFile(const std::string& source, const std::string& target) {
    if (!Load()) {
        DllMissing();
        return false;
    }
    int rc = api_->Copy(source.c_str(), target.c_str());
    // A failed copy is reported through OnMessage with the library's code.
    if (rc != UNZ_OK) Message(rc, "Cannot copy " + source + " to " + target);
    return rc == UNZ_OK;
}

} // namespace archive
