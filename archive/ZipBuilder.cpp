#include "archive/ZipBuilder.h"

#include "archive/IlbFormat.h"
#include "product/SetupFiles.h"
#include "archive/VerifiedLibrary.h"
#include "system/KeptException.h"
#include "unzdll/UnzDll.h"

// kUnzDllSha256: the digest of the UnzDll.dll built with this program
#include "UnzDllDigest.h"

struct TZipBuilder::Api {
    decltype(&UnzList) List = nullptr;
    decltype(&UnzExtractOne) ExtractOne = nullptr;
    decltype(&UnzExtractAll) ExtractAll = nullptr;
    decltype(&UnzCopyFile) Copy = nullptr;
    decltype(&UnzExtractSingleFromMemory) FromMemory = nullptr;
    decltype(&UnzExtractSingleToMemory) ToMemory = nullptr;
};

namespace {
std::string ProgramFolder() {
    char buf[MAX_PATH * 2];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    std::string p(buf, n < sizeof buf ? n : 0);
    size_t cut = p.find_last_of('\\');
    return cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
}
} // namespace

// The library's callbacks, forwarded to the events. They are the boundary:
// nothing thrown beyond them may reach the library's frames, so whatever
// is thrown is kept for the operation to throw again, and the library is
// told to stop (answer 1).
struct TZipBuilderCallbacks {
    template <class Fn>
    static int Guard(void* c, Fn fn) noexcept {
        auto* zip = static_cast<TZipBuilder*>(c);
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

TZipMessageBox& TZipBuilder::DefaultShowBox() {
    static TZipMessageBox box;
    return box;
}

TZipBuilder::TZipBuilder(void* owner) : owner_(owner), api_(new Api) {}

TZipBuilder::~TZipBuilder() {
    if (dll_) FreeLibrary(dll_);
    delete api_;
}

bool TZipBuilder::Load() {
    if (dll_) return true;
    if (loadTried_) return false;
    loadTried_ = true;
    std::string dir = DLLDirectory.empty() ? ProgramFolder() : DLLDirectory;
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
    HMODULE h = archive::LoadVerifiedLibrary(dir + product::kUnzDllFile, kUnzDllSha256, nullptr,
                                             &dllFile_);
    if (!h) return false;
    auto get = [&](const char* name) { return GetProcAddress(h, name); };
    api_->List = reinterpret_cast<decltype(api_->List)>(get("UnzList"));
    api_->ExtractOne = reinterpret_cast<decltype(api_->ExtractOne)>(get("UnzExtractOne"));
    api_->ExtractAll = reinterpret_cast<decltype(api_->ExtractAll)>(get("UnzExtractAll"));
    api_->Copy = reinterpret_cast<decltype(api_->Copy)>(get("UnzCopyFile"));
    api_->FromMemory =
        reinterpret_cast<decltype(api_->FromMemory)>(get("UnzExtractSingleFromMemory"));
    api_->ToMemory =
        reinterpret_cast<decltype(api_->ToMemory)>(get("UnzExtractSingleToMemory"));
    if (!api_->List || !api_->ExtractOne || !api_->ExtractAll || !api_->Copy ||
        !api_->FromMemory || !api_->ToMemory) {
        FreeLibrary(h);
        dllFile_.reset();
        *api_ = Api();
        return false;
    }
    dll_ = h;
    return true;
}

void TZipBuilder::RethrowPending() {
    if (!pending_) return;
    std::exception_ptr e = pending_;
    pending_ = nullptr;
    std::rethrow_exception(e);
}

bool TZipBuilder::DllLoaded() { return Load(); }

void TZipBuilder::PumpMessages() {
    if (!ProcessMessages) return;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));  // leave it for the main loop
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        // what a window procedure kept comes out here, inside the callback
        // boundary, and ends the library call
        sys::RethrowKeptException();
    }
}

void TZipBuilder::Message(int code, const std::string& text) {
    if (OnMessage) OnMessage(this, code, text);
    PumpMessages();
}

void TZipBuilder::Progress(int kind, const std::string& name, int64_t size) {
    if (OnProgress) OnProgress(this, kind, name, size);
    PumpMessages();
}

void TZipBuilder::DllMissing() {
    std::string text = "Unable to load UnzDll.dll";
    Message(0, text);
    if (!Unattended) {
        HWND owner = GetActiveWindow();
        const TZipMessageBox& box = ShowBox ? ShowBox : DefaultShowBox();
        if (box)
            box(owner, text, "Error", MB_OK | MB_ICONERROR);
        else
            MessageBoxA(owner, text.c_str(), "Error", MB_OK | MB_ICONERROR);
    }
}

void TZipBuilder::SetZipFileName(const std::string& path) {
    zipFileName_ = path;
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
    int n = api_->List(zipFileName_.c_str(), TZipBuilderCallbacks::AddMember, this);
    if (pending_) members_.clear();
    RethrowPending();
    if (n < 0) {
        members_.clear();
        Message(-n, "Cannot read the zip file " + zipFileName_);
        return;
    }
    count_ = n;
}

int TZipBuilder::Extract() {
    successCnt_ = 0;
    if (!Load()) {
        DllMissing();
        Progress(EndOfBatch, "", 0);
        return 0;
    }
    unsigned flags = 0;
    if (ExtrOptions & ExtrOverWrite) flags |= UNZ_OVERWRITE;
    if (ExtrOptions & ExtrDirNames) flags |= UNZ_KEEP_DIRS;
    std::string base = ExtrBaseDir;
    const char* password = Password.c_str();

    if (FSpecArgs.empty()) {
        successCnt_ = api_->ExtractAll(zipFileName_.c_str(), password, base.c_str(), flags,
                                       TZipBuilderCallbacks::Progress,
                                       TZipBuilderCallbacks::Message, this);
        RethrowPending();
    } else {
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
        return UNZ_ERR_OPEN;
    }
    return api_->FromMemory(zip, size, memberName.c_str(), Password.c_str(), targetPath.c_str());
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
    int rc = api_->ToMemory(zip, size, memberName.c_str(), Password.c_str(), nullptr, 0,
                            &memberSize, &date);
    if (rc != UNZ_OK && rc != UNZ_ERR_WRITE) return rc;
    if (memberSize > maxSize) return UNZ_ERR_WRITE;
    out.resize(size_t(memberSize));
    rc = api_->ToMemory(zip, size, memberName.c_str(), Password.c_str(), out.data(), memberSize,
                        &memberSize, &date);
    if (rc != UNZ_OK) {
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
    if (rc != UNZ_OK) Message(rc, "Cannot copy " + source + " to " + target);
    return rc == UNZ_OK;
}
