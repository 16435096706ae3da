// Entry point of setup.exe.
#include <windows.h>

#include "system/SafeLoad.h"
#include <exception>

#include "wizard/Seams.h"
#include "wizard/TM.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // before anything can load a library: nothing from the program's folder
    RestrictDllSearchPath();

    try {
        M = new TM();
        if (!SkipRun) {
            M->Form->QuitOnDestroy = true;
            M->Form->Show();
            ui::RunMessageLoop(M->Form);
        }
        delete M;
    } catch (const std::exception& e) {
        ShowMessage(nullptr, e.what(), "Corvana II", MB_OK | MB_ICONERROR);
    }
    return 0;
}
