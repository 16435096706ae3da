#include "wizard/Seams.h"

MessageBoxFn MessageBoxSeam = [](HWND owner, const std::string& text, const std::string& caption,
                                 UINT flags) {
    return MessageBoxA(owner, text.c_str(), caption.c_str(), flags);
};

ProcessExitFn ProcessExitSeam = [](UINT exitCode) { ExitProcess(exitCode); };

int ShowMessage(HWND owner, const std::string& text, const std::string& caption, UINT flags) {
    return MessageBoxSeam(owner, text, caption, flags);
}
