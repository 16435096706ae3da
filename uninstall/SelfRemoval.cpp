#include "uninstall/SelfRemoval.h"

#include <shellapi.h>

#include <vector>

#include "system/FileOps.h"
#include "system/UniqueHandle.h"

namespace uninstall {

const char* SelfRemovalStatusText(SelfRemovalStatus s) {
    switch (s) {
    case SelfRemovalStatus::Started: return "started";
    case SelfRemovalStatus::Written: return "written";
    case SelfRemovalStatus::PathTooLong: return "a path is too long";
    case SelfRemovalStatus::CreateFailed: return "the batch file cannot be created";
    case SelfRemovalStatus::NoOemForm: return "a path has no OEM form";
    case SelfRemovalStatus::WriteFailed: return "the batch file cannot be written";
    case SelfRemovalStatus::StartFailed: return "the batch does not start";
    }
    return "?";
}

namespace {

bool WideToOem(const std::wstring& w, std::string& oem) {
    oem.clear();
    if (w.empty())
        return true;
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, w.data(), (int)w.size(), nullptr,
                                0, nullptr, &usedDefault);
    if (n <= 0 || usedDefault)
        return false;
    oem.resize(n);
    WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, w.data(), (int)w.size(), &oem[0], n,
                        nullptr, &usedDefault);
    return !usedDefault;
}

// folder (ending with a backslash) + name in the OEM code page: as it is,
// or with the folder's short form.
bool OemPath(const std::string& folder, const std::string& name, std::string& out) {
    if (AnsiToOem(folder + name, out))
        return true;
    std::wstring wide = sys::Widen(folder);
    std::vector<wchar_t> shortForm(MAX_PATH + 1);
    DWORD n = GetShortPathNameW(wide.c_str(), shortForm.data(), (DWORD)shortForm.size());
    if (n == 0 || n >= shortForm.size())
        return false;
    std::string oemFolder;
    if (!WideToOem(std::wstring(shortForm.data(), n), oemFolder))
        return false;
    if (oemFolder.empty() || oemFolder.back() != '\\')
        oemFolder += '\\';
    out = oemFolder + name;
    return true;
}

} // namespace

bool AnsiToOem(const std::string& ansi, std::string& oem) {
    // ANSI -> UTF-16 must be exact too: no character of the text may be lost
    if (!ansi.empty() &&
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), (int)ansi.size(), nullptr,
                            0) <= 0)
        return false;
    return WideToOem(sys::Widen(ansi), oem);
}

SelfRemovalResult ScheduleSelfRemoval(const std::string& exeDir, const std::string& tempDir,
                                      bool start) {
    SelfRemovalResult r;
    SelfRemovalPaths ansi = FormSelfRemovalPaths(exeDir, tempDir);
    r.BatchPath = ansi.BatchPath;
    if (!FitsPathLimit(ansi)) {
        r.Status = SelfRemovalStatus::PathTooLong;
        return r;
    }
    sys::TFileHandle file(CreateFileA(ansi.BatchPath.c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        r.Detail = GetLastError();
        r.Status = SelfRemovalStatus::CreateFailed;
        return r;
    }
    // the command interpreter reads the batch in the OEM code page
    SelfRemovalPaths oem;
    std::string dirWithSlash;
    bool ok = OemPath(exeDir, kTargetFileName, oem.Target) && OemPath(exeDir, "", dirWithSlash) &&
              OemPath(tempDir, kBatchFileName, oem.BatchPath);
    if (ok) {
        oem.DirToRemove = dirWithSlash;
        if (!oem.DirToRemove.empty() && oem.DirToRemove.back() == '\\')
            oem.DirToRemove.pop_back();
    }
    if (!ok || !FitsPathLimit(oem)) {
        file.reset();
        DeleteFileA(ansi.BatchPath.c_str());
        r.Status = SelfRemovalStatus::NoOemForm;
        return r;
    }
    r.Text = SelfRemovalBatchText(oem);
    DWORD written = 0;
    if (!WriteFile(file.get(), r.Text.data(), (DWORD)r.Text.size(), &written, nullptr) ||
        written != r.Text.size()) {
        r.Detail = GetLastError();
        r.Status = SelfRemovalStatus::WriteFailed;
        return r;
    }
    file.reset();
    if (!start) {
        r.Status = SelfRemovalStatus::Written;
        return r;
    }
    // the temporary folder as working directory: the batch must not hold
    // the application folder it removes
    HINSTANCE h = ShellExecuteA(nullptr, "open", ansi.BatchPath.c_str(), nullptr, tempDir.c_str(),
                                SW_HIDE);
    r.Status = (INT_PTR)h > 32 ? SelfRemovalStatus::Started : SelfRemovalStatus::StartFailed;
    if (r.Status == SelfRemovalStatus::StartFailed)
        r.Detail = (DWORD)(INT_PTR)h;
    return r;
}

} // namespace uninstall
