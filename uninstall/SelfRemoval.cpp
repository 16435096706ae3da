/*
 * Builds and launches a batch that deletes the running setup program and then tries to remove its
 * folder once this process is gone. ScheduleSelfRemoval first confirms that the running file is
 * the installed setup and checks the path lengths. It then makes a private folder under the work
 * root, creates the batch file, converts each path to the OEM code page, writes the text from
 * SelfRemovalBatch and starts the command interpreter. Each failing step removes what it made and
 * returns its own status, with GetLastError in Detail where one applies.
 */
#include "uninstall/SelfRemoval.h"

#include <vector>

#include "product/SetupFiles.h"
#include "system/FileOps.h"
#include "system/Files.h"
#include "system/PrivateFolder.h"
#include "system/Process.h"
#include "system/UniqueHandle.h"

namespace uninstall {

// Text for the run's log; an unlisted enum value gives "?".
const char* SelfRemovalStatusText(SelfRemovalStatus s) {
    switch (s) {
    case SelfRemovalStatus::Started: return "started";
    case SelfRemovalStatus::Written: return "written";
    case SelfRemovalStatus::NotInstalled: return "not the installed setup.exe: no batch";
    case SelfRemovalStatus::PathTooLong: return "a path is too long";
    case SelfRemovalStatus::FolderFailed: return "the batch's folder cannot be made";
    case SelfRemovalStatus::CreateFailed: return "the batch file cannot be created";
    case SelfRemovalStatus::NoOemForm: return "a path has no OEM form";
    case SelfRemovalStatus::WriteFailed: return "the batch file cannot be written";
    case SelfRemovalStatus::StartFailed: return "the batch does not start";
    }
    return "?";
}

namespace {

const char kBatchFolderPrefix[] = "Corvana II Setup ";

// Counts first, then converts. With WC_NO_BEST_FIT_CHARS, usedDefault turns true for any character
// that would be replaced, and the text is refused. An empty input returns early, because a
// zero-length conversion call fails.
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
    // A result of size or more means the buffer was too small; zero means no short form could be
    // had.
    DWORD n = GetShortPathNameW(wide.c_str(), shortForm.data(), (DWORD)shortForm.size());
    if (n == 0 || n >= shortForm.size())
        return false;
    std::string oemFolder;
    if (!WideToOem(std::wstring(shortForm.data(), n), oemFolder))
        return false;
    // The short form may lack the final backslash, and the name is joined straight after it.
    if (oemFolder.empty() || oemFolder.back() != '\\')
        oemFolder += '\\';
    out = oemFolder + name;
    return true;
}

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}

std::string NameOf(const std::string& path) {
    size_t cut = path.find_last_of('\\');
    // A path without a backslash is its own name.
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The batch's folder and everything in it goes again (a batch that is not
// started must not stay behind).
void RemoveBatchFolder(const std::string& batchPath, const std::string& folder) {
    // The open handle must already be closed, or the delete fails; failures here are not reported.
    DeleteFileA(batchPath.c_str());
    RemoveDirectoryA(folder.c_str());
}

} // namespace

// The count-only call with MB_ERR_INVALID_CHARS fails on a byte sequence that is invalid in the
// ANSI code page, so such text is refused before it is widened.
bool AnsiToOem(const std::string& ansi, std::string& oem) {
    // ANSI -> UTF-16 must be exact too: no character of the text may be lost
    if (!ansi.empty() &&
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), (int)ansi.size(), nullptr,
                            0) <= 0)
        return false;
    return WideToOem(sys::Widen(ansi), oem);
}

SelfRemovalRequest SelfRemovalRequestFor(const std::string& installLocation) {
    SelfRemovalRequest r;
    r.InstallLocation = installLocation;
    r.ExePath = sys::ProgramFile();
    char buf[MAX_PATH + 1] = {};
    DWORD n = GetSystemDirectoryA(buf, sizeof buf);
    // When the buffer is too small the call returns the size it needs, and the field stays empty;
    // ScheduleSelfRemoval then stops with PathTooLong.
    if (n > 0 && n < sizeof buf)
        r.SystemDir = WithSlash(std::string(buf, n));
    n = GetSystemWindowsDirectoryA(buf, sizeof buf);
    if (n > 0 && n < sizeof buf)
        r.WorkRoot = WithSlash(std::string(buf, n)) + "Temp\\";
    return r;
}

bool IsInstalledSetup(const std::string& exePath, const std::string& installLocation) {
    if (exePath.empty() || installLocation.empty())
        return false;
    // The name is compared with lstrcmpiA, so "SETUP.EXE" matches as well.
    if (lstrcmpiA(NameOf(exePath).c_str(), product::kSetupFile) != 0)
        return false;
    std::string folder = sys::FolderOf(exePath);
    return !folder.empty() && sys::SamePathText(sys::Widen(folder), sys::Widen(installLocation));
}

SelfRemovalResult ScheduleSelfRemoval(const SelfRemovalRequest& req, bool start) {
    SelfRemovalResult r;
    if (!IsInstalledSetup(req.ExePath, req.InstallLocation)) {
        r.Status = SelfRemovalStatus::NotInstalled;
        return r;
    }
    // the paths as they will be, with the longest name the folder can get
    SelfRemovalPaths planned = FormSelfRemovalPaths(
        req.ExePath, req.WorkRoot + kBatchFolderPrefix + std::string(16, '0') + "\\", req.SystemDir);
    const std::string cmdExe = req.SystemDir + "cmd.exe";
    // An empty SystemDir or WorkRoot means SelfRemovalRequestFor could not query that folder.
    if (req.SystemDir.empty() || req.WorkRoot.empty() || !FitsPathLimit(planned) ||
        cmdExe.size() >= kBatchPathLimit) {
        r.Status = SelfRemovalStatus::PathTooLong;
        return r;
    }
    const std::string folder = sys::CreateAdminOnlyFolder(req.WorkRoot, kBatchFolderPrefix);
    if (folder.empty()) {
        r.Detail = GetLastError();
        r.Status = SelfRemovalStatus::FolderFailed;
        return r;
    }
    SelfRemovalPaths ansi = FormSelfRemovalPaths(req.ExePath, folder, req.SystemDir);
    r.BatchPath = ansi.BatchPath;
    // CREATE_NEW fails when a file of that name already exists, and share mode 0 keeps others from
    // opening it while it is written.
    sys::TFileHandle file(CreateFileA(ansi.BatchPath.c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        r.Detail = GetLastError();
        // Only the folder is removed here, since no file was created in it.
        RemoveDirectoryA(ansi.BatchFolder.c_str());
        r.Status = SelfRemovalStatus::CreateFailed;
        return r;
    }
    // the command interpreter reads the batch in the OEM code page
    SelfRemovalPaths oem;
    std::string exeFolder = sys::FolderOf(req.ExePath), dirWithSlash, batchFolderWithSlash;
    // The first path without an OEM form stops the chain. The calls with an empty name give each
    // folder's own OEM form, whose last character is cut off below.
    bool ok = OemPath(exeFolder, NameOf(req.ExePath), oem.Target) &&
              OemPath(exeFolder, "", dirWithSlash) &&
              OemPath(folder, kBatchFileName, oem.BatchPath) &&
              OemPath(folder, "", batchFolderWithSlash) &&
              OemPath(req.SystemDir, "ping.exe", oem.Ping);
    if (ok) {
        oem.DirToRemove = dirWithSlash.substr(0, dirWithSlash.size() - 1);
        oem.BatchFolder = batchFolderWithSlash.substr(0, batchFolderWithSlash.size() - 1);
    }
    // The limit is checked again because a short or OEM form can differ in length from the ANSI
    // path.
    if (!ok || !FitsPathLimit(oem)) {
        file.reset();
        RemoveBatchFolder(ansi.BatchPath, ansi.BatchFolder);
        r.Status = SelfRemovalStatus::NoOemForm;
        return r;
    }
    r.Text = SelfRemovalBatchText(oem);
    DWORD written = 0;
    // A partial write counts as a failure too.
    if (!WriteFile(file.get(), r.Text.data(), (DWORD)r.Text.size(), &written, nullptr) ||
        written != r.Text.size()) {
        r.Detail = GetLastError();
        file.reset();
        RemoveBatchFolder(ansi.BatchPath, ansi.BatchFolder);
        r.Status = SelfRemovalStatus::WriteFailed;
        return r;
    }
    // The handle is closed before the interpreter starts, so that it can open the file.
    file.reset();
    r.CommandLine = SelfRemovalCommandLine(cmdExe, ansi.BatchPath);
    // With start false the batch and its folder stay in place for the caller.
    if (!start) {
        r.Status = SelfRemovalStatus::Written;
        return r;
    }
    // a percent sign cannot be quoted on a command line: the interpreter
    // would read a variable there (the folder's own name has none)
    if (cmdExe.find('%') != std::string::npos || ansi.BatchPath.find('%') != std::string::npos) {
        RemoveBatchFolder(ansi.BatchPath, ansi.BatchFolder);
        r.Status = SelfRemovalStatus::StartFailed;
        return r;
    }
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi = {};
    std::string line = r.CommandLine;
    // the system folder as working directory: the batch must not hold the
    // application folder it removes, and nothing is looked up in a folder
    // a standard user can write
    if (!CreateProcessA(cmdExe.c_str(), &line[0], nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP, nullptr,
                        req.SystemDir.c_str(), &si, &pi)) {
        r.Detail = GetLastError();
        RemoveBatchFolder(ansi.BatchPath, ansi.BatchFolder);
        r.Status = SelfRemovalStatus::StartFailed;
        return r;
    }
    // Nothing waits for the batch: it runs on after this process ends and so can delete its file.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    r.Status = SelfRemovalStatus::Started;
    return r;
}

} // namespace uninstall
