// Entry point of setup.exe.
#include <windows.h>

#include "system/OwnFiles.h"
#include "system/RunLog.h"
#include "system/SafeLoad.h"
#include "ui/Controls.h"
#include <exception>
#include <memory>

#include "wizard/Seams.h"
#include "wizard/TM.h"

namespace {
const char* RunModeName(int32_t step) {
    switch (step) {
    case stLicence: return "install";
    case stUninstall: return "uninstall";
    default: return "repair";
    }
}
} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // before anything can load a library: nothing from the program's folder
    RestrictDllSearchPath();
    // from now on nobody can replace our own file in the start folder: the
    // install copies it from this handle (system/OwnFiles.h)
    sys::HoldOwnExecutable();

    // the first page shows as soon as its own windows are made; the other
    // pages and COM follow right after its first paint
    ui::SetFirstPageFirst(true);

    try {
        // the one form; M points at it while it lives
        auto form = std::make_unique<TM>();
        if (!SkipRun) {
            sys::OpenRunLog(std::string("setup.exe in ") + RunModeName(form->Step) + " mode, from " +
                            form->ExeDir + ", command line: " + GetCommandLineA());
            form->Form->QuitOnDestroy = true;
            form->Form->Show();
            // An exception out of an event handler is shown, and the wizard
            // stays where it is, as the class library does.
            for (;;) {
                try {
                    ui::RunMessageLoop(form->Form.get());
                    break;
                } catch (const std::exception& e) {
                    sys::RunLog(std::string("exception in an event handler: ") + e.what());
                    ShowMessage(form->Handle(), e.what(), "Corvana II", MB_OK | MB_ICONERROR);
                } catch (...) {
                    sys::RunLog("unknown exception in an event handler");
                    ShowMessage(form->Handle(), "Unexpected error", "Corvana II",
                                MB_OK | MB_ICONERROR);
                }
            }
        }
        sys::RunLog("end of the run");
    } catch (const std::exception& e) {
        sys::RunLog(std::string("stopped by an exception: ") + e.what());
        ShowMessage(nullptr, e.what(), "Corvana II", MB_OK | MB_ICONERROR);
    }
    return 0;
}
