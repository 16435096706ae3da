#include "wizard/Seams.h"

#include "system/Files.h"
#include "ui/QuestionBox.h"

MessageBoxFn MessageBoxSeam = [](HWND owner, const std::string& text, const std::string& caption,
                                 UINT flags) {
    // a question with Yes and No is our own box, which Escape and the close
    // box answer with No; the standard one would ignore both
    if ((flags & MB_TYPEMASK) == MB_YESNO)
        return ui::AskYesNo(owner, text, caption, (flags & MB_DEFMASK) != MB_DEFBUTTON2);
    return MessageBoxA(owner, text.c_str(), caption.c_str(), flags);
};

ProcessExitFn ProcessExitSeam = [](UINT exitCode) { ExitProcess(exitCode); };

int ShowMessage(HWND owner, const std::string& text, const std::string& caption, UINT flags) {
    return MessageBoxSeam(owner, text, caption, flags);
}

void PauseAfterTreeSeam() {
    char marker[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableA(kAfterTreeVariable, marker, sizeof marker);
    if (n == 0 || n >= sizeof marker)
        return;
    HANDLE h = CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    CloseHandle(h);
    const std::string go = std::string(marker) + ".go";
    const DWORD start = GetTickCount();
    while (!sys::IsFile(go) && GetTickCount() - start < kAfterTreePauseMs)
        Sleep(50);
}
