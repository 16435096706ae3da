#include "wizard/Seams.h"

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
