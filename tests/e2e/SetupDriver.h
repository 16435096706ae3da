// setup.exe started from a fresh folder under C:\ and driven through the
// automation helper, with the wizard's designer names.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "E2eSupport.h"

namespace e2e {

// The wizard window's title.
const char* const kWizardTitle = "Corvana II";

// Installs the wizard's table of control IDs as the helper's name resolver.
void UseWizardControlNames();

// The run's log ("Corvana II Setup.log" in this prefix's Windows folder),
// empty when missing.
std::string RunLogText();

class SetupRun {
public:
    // Copies setup.exe and the given extra files (Windows paths) into a fresh
    // folder. Failures are kept in Error().
    explicit SetupRun(const std::string& setupExe,
                      const std::vector<std::string>& extraFiles = {});

    // setup.exe run where it lies (a folder the test cannot write to),
    // nothing copied
    struct InPlace {};
    SetupRun(const std::string& setupExe, InPlace);

    bool Ready() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    const std::string& Folder() const { return folder_; }
    const std::string& Exe() const { return exe_; }

    // Starts setup.exe with the argument text.
    bool Start(const std::string& args);
    // Starts it and waits for the visible wizard window.
    HWND StartAndWaitWindow(const std::string& args, unsigned timeoutMs = kWindowTimeoutMs);

    Process& Proc() { return proc_; }
    HWND Window() const { return window_; }

    // A control of the wizard window by designer name (null when none). A
    // control found once is kept while it lives: looking a name up walks the
    // whole window tree, each window a request to the window system.
    HWND Control(const std::string& name) const;
    // Its text, or "<no NAME>" when there is no such control.
    std::string Text(const std::string& name) const;
    bool Shown(const std::string& name) const;
    // The designer names of the pages Pg0 ... Pg30 that are visible now.
    std::vector<std::string> VisiblePages() const;
    // The first of them, empty when none is (between two pages).
    std::string Page() const;

private:
    std::string folder_, exe_, error_;
    Process proc_;
    HWND window_ = nullptr;
    mutable std::map<std::string, HWND> controls_;
};

} // namespace e2e
