/*
 * Drives setup.exe for the end-to-end tests. A SetupRun either copies setup.exe and its extra
 * files into a fresh folder or points at it where it lies, and keeps the first failure in error_,
 * so Ready() decides whether Start may run. StartAndWaitWindow starts the process and keeps that
 * process's top window with the wizard title. Control then finds children of that window by
 * designer name and keeps their handles while they stay live children. Text, Shown, VisiblePages
 * and Page are built on Control, while RunLogText reads the run's log apart from any SetupRun.
 */
#include "SetupDriver.h"

#include "ui/ControlIds.h"

namespace e2e {

void UseWizardControlNames() {
    // Passes ui::ControlIdByName as the resolver; both constructors call this so that designer
    // names can be resolved before any Control lookup.
    SetNameResolver([](const std::string& name) { return ui::ControlIdByName(name.c_str()); });
}

std::string RunLogText() {
    char windows[MAX_PATH];
    // The log is looked for in the system's Windows folder, not in the setup folder.
    GetSystemWindowsDirectoryA(windows, MAX_PATH);
    std::string path = std::string(windows) + "\\Corvana II Setup.log";
    // Read and write sharing lets the log be read while setup.exe may still hold it open for
    // writing; a missing file gives an empty string.
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return "";
    std::string text;
    char block[1 << 16];
    DWORD got = 0;
    // Reads 64 KiB blocks until ReadFile fails or returns zero bytes at the end of the file.
    while (ReadFile(f, block, sizeof block, &got, nullptr) && got > 0)
        text.append(block, got);
    CloseHandle(f);
    return text;
}

SetupRun::SetupRun(const std::string& setupExe, const std::vector<std::string>& extraFiles) {
    UseWizardControlNames();
    // An empty result means no folder was made; the error stops the constructor here and exe_
    // stays empty.
    folder_ = FreshFolder("setup");
    if (folder_.empty()) {
        error_ = "cannot make a test folder under C:\\e2e";
        return;
    }
    std::vector<std::string> files{setupExe};
    files.insert(files.end(), extraFiles.begin(), extraFiles.end());
    // A failed copy leaves CopyInto's message in error_, so Ready() is false and Start refuses to
    // run.
    if (!CopyInto(files, folder_, &error_)) return;
    // The copy keeps the source's base name, e.g. a source ending in dist\setup.exe gives folder_
    // followed by setup.exe.
    exe_ = folder_ + BaseName(setupExe);
}

SetupRun::SetupRun(const std::string& setupExe, InPlace) {
    UseWizardControlNames();
    exe_ = setupExe;
    // folder_ is the source folder itself, so a test can compare that folder's tree before and
    // after the run.
    folder_ = DirOf(setupExe);
    if (!FileExists(setupExe)) error_ = "no " + setupExe;
}

bool SetupRun::Start(const std::string& args) {
    if (!Ready()) return false;
    if (!proc_.Start(exe_, args)) {
        error_ = proc_.Error();
        return false;
    }
    return true;
}

HWND SetupRun::StartAndWaitWindow(const std::string& args, unsigned timeoutMs) {
    if (!Start(args)) return nullptr;
    // Handles cached from an earlier window are dropped, because a new start gives new control
    // handles.
    controls_.clear();
    window_ = FindTopWindow(proc_.Pid(), kWizardTitle, timeoutMs);
    // The message tells whether the process has already ended, which separates an early exit from
    // a window that is only slow.
    if (!window_)
        error_ = "no visible window \"" + std::string(kWizardTitle) + "\" within " +
                 std::to_string(timeoutMs) + " ms" +
                 (proc_.Running() ? "" : " (setup.exe has ended)");
    return window_;
}

HWND SetupRun::Control(const std::string& name) const {
    if (!window_) return nullptr;
    auto kept = controls_.find(name);
    if (kept != controls_.end()) {
        // A cached handle is used only while it is still a window and still a child of the wizard;
        // a handle value that now belongs to some other window fails IsChild.
        if (IsWindow(kept->second) && IsChild(window_, kept->second)) return kept->second;
        controls_.erase(kept);   // destroyed (the download frame comes and goes)
    }
    // A miss walks the whole tree again, and only found handles are cached, so a control that
    // appears later is found on a later call.
    HWND h = FindByName(window_, name);
    if (h) controls_[name] = h;
    return h;
}

std::string SetupRun::Text(const std::string& name) const {
    HWND h = Control(name);
    return h ? TextOf(h) : "<no " + name + ">";
}

bool SetupRun::Shown(const std::string& name) const { return IsShown(Control(name)); }

std::vector<std::string> SetupRun::VisiblePages() const {
    // Pages are checked in this order, and Page() returns the first one shown, so when two are
    // visible the one listed first wins.
    static const char* const pages[] = {"Pg0", "Pg1", "Pg2",  "Pg3",  "Pg4", "Pg5",
                                        "Pg6", "Pg7", "Pg10", "Pg11", "Pg30"};
    std::vector<std::string> shown;
    for (const char* p : pages)
        if (Shown(p)) shown.push_back(p);
    return shown;
}

std::string SetupRun::Page() const {
    std::vector<std::string> shown = VisiblePages();
    return shown.empty() ? std::string() : shown[0];
}

} // namespace e2e
