// The flat speed button: an owner-drawn BUTTON that lights up under the mouse.
#include "ui/Controls.h"

#include <commctrl.h>

#include "ui/Internal.h"

namespace ui {

namespace {

// data is the TFlatButton registered with SetWindowSubclass under id 1. The procedure only tracks
// whether the mouse is over the button and passes every message on.
LRESULT CALLBACK FlatButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                DWORD_PTR data) noexcept {
    auto* b = reinterpret_cast<TFlatButton*>(data);
    switch (msg) {
    case WM_MOUSEMOVE:
        // Only the first move after entering sets hot_ and asks for one WM_MOUSELEAVE, so tracking
        // is not re-armed on every move. Invalidating without erase is enough because DrawItem
        // fills the whole rectangle.
        if (!b->hot_) {
            b->hot_ = true;
            TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, h, 0};
            TrackMouseEvent(&t);
            InvalidateRect(h, nullptr, FALSE);
        }
        break;
    case WM_MOUSELEAVE:
        b->hot_ = false;
        InvalidateRect(h, nullptr, FALSE);
        break;
    case WM_NCDESTROY:
        // The subclass is removed under the same id 1 it was installed with, before the final
        // message reaches the default procedure.
        RemoveWindowSubclass(h, FlatButtonProc, 1);
        break;
    }
    return DefSubclassProc(h, msg, wp, lp);
}

} // namespace

// ------------------------------------------------------------------ flat button

void TFlatButton::CreateHandle() {
    if (hwnd_ || !Parent || !Parent->Handle())
        return;
    hwnd_ = CreateChild("BUTTON", BS_OWNERDRAW | WS_TABSTOP, 0, caption_);
    if (hwnd_)
        SetWindowSubclass(hwnd_, FlatButtonProc, 1, (DWORD_PTR)this);
}

bool TFlatButton::DrawItem(const DRAWITEMSTRUCT& d) {
    RECT r = d.rcItem;
    bool pressed = (d.itemState & ODS_SELECTED) != 0;
    bool disabled = (d.itemState & ODS_DISABLED) != 0;
    // Pressed shows teal with white text, and hot and enabled shows light teal. Otherwise the face
    // is white, and a disabled button gets grey text and a silver frame.
    COLORREF bg = pressed ? kTeal : (hot_ && !disabled) ? kTealLight : kWhite;
    COLORREF fg = disabled ? kGrey : pressed ? kWhite : RGB(32, 32, 32);
    FillSolid(d.hDC, r, bg);
    FrameRect(d.hDC, &r, GetBrush(disabled ? kSilver : kTealDark));
    SetBkMode(d.hDC, TRANSPARENT);
    SetTextColor(d.hDC, fg);
    HGDIOBJ old = SelectObject(d.hDC, Font());
    RECT t = r;
    // The caption moves one pixel right and down while pressed.
    if (pressed)
        OffsetRect(&t, 1, 1);
    DrawTextA(d.hDC, caption_.c_str(), (int)caption_.size(), &t,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(d.hDC, old);
    // The focus rectangle sits 3 px inside the frame and is left out when keyboard cues are
    // hidden.
    if ((d.itemState & ODS_FOCUS) && !(d.itemState & ODS_NOFOCUSRECT)) {
        RECT f = r;
        InflateRect(&f, -3, -3);
        DrawFocusRect(d.hDC, &f);
    }
    return true;
}

void TFlatButton::Command(int code) {
    if (code == BN_CLICKED)
        Click();
}

void TFlatButton::Click() {
    // Hidden or disabled buttons, and buttons with no handler, ignore clicks.
    if (visible_ && enabled_ && OnClick)
        OnClick();
}

} // namespace ui
