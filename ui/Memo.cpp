// The read-only memo: a multi-line EDIT control.
#include "ui/Controls.h"


#include "ui/Internal.h"

namespace ui {

// ------------------------------------------------------------------ memo

void TMemo::CreateHandle() {
    if (hwnd_ || !Parent || !Parent->Handle())
        return;
    hwnd_ = CreateChild("EDIT", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP,
                        WS_EX_CLIENTEDGE, "");
    if (!hwnd_)
        return;
    // A limit of 0 lifts the edit's default text limit to its maximum.
    SendMessageA(hwnd_, EM_SETLIMITTEXT, 0, 0);
    // Both margins are set to 4 px.
    SendMessageA(hwnd_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(4, 4));
    SetWindowTextA(hwnd_, caption_.c_str());
}

void TMemo::SetCaption(const std::string& text) { TControl::SetCaption(text); }

// Keeps the read-only text black on white. The brush comes from the shared cache and must not be
// deleted.
HBRUSH TMemo::CtlColor(HDC dc) {
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, kWhite);
    return GetBrush(kWhite);
}

} // namespace ui
