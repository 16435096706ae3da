// Entry point of setup.exe.
#include <windows.h>

#include "system/SafeLoad.h"
#include <exception>
#include <memory>

#include "wizard/Seams.h"
#include "wizard/TM.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // before anything can load a library: nothing from the program's folder
    RestrictDllSearchPath();

    try {
        // the one form; M points at it while it lives
        auto form = std::make_unique<TM>();
        if (!SkipRun) {
            form->Form->QuitOnDestroy = true;
            form->Form->Show();
            ui::RunMessageLoop(form->Form.get());
        }
    } catch (const std::exception& e) {
        ShowMessage(nullptr, e.what(), "Corvana II", MB_OK | MB_ICONERROR);
    }
    return 0;
}
