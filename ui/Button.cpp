// The standard push button: a BUTTON window of the system's own look.
#include "ui/Controls.h"

namespace ui {

void TButton::CreateHandle() {
    if (hwnd_ || !Parent || !Parent->Handle())
        return;
    hwnd_ = CreateChild("BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, caption_);
}

void TButton::Command(int code) {
    if (code == BN_CLICKED)
        Click();
}

void TButton::Click() {
    if (visible_ && enabled_ && OnClick)
        OnClick();
}

} // namespace ui
