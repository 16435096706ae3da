// The progress fill: a gradient bar on a lowered bevel, optionally with its
// caption drawn inside.
#include "ui/Controls.h"

#include <algorithm>

#include "ui/Internal.h"

namespace ui {

// ------------------------------------------------------------------ progress fill

void TProgressFill::CreateHandle() {
    if (hwnd_ || !Parent || !Parent->Handle())
        return;
    hwnd_ = CreateChild("STATIC", SS_OWNERDRAW, 0, caption_);
}

void TProgressFill::SetCaption(const std::string& text) {
    TControl::SetCaption(text);
    if (hwnd_ && ShowCaption)
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void TProgressFill::SetMax(int m) {
    max_ = m < 0 ? 0 : m;
    if (pos_ > max_)
        pos_ = max_;
    if (hwnd_)
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void TProgressFill::SetPosition(int p) {
    if (p < 0)
        p = 0;
    if (p > max_)
        p = max_;
    int inner = Width - 4;
    int before = max_ > 0 ? (int)((long long)inner * pos_ / max_) : 0;
    int after = max_ > 0 ? (int)((long long)inner * p / max_) : 0;
    pos_ = p;
    // long work on this thread moves the bar: redraw only when it shows
    if (hwnd_ && before != after)
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

bool TProgressFill::DrawItem(const DRAWITEMSTRUCT& d) {
    RECT r = d.rcItem;
    HDC dc = d.hDC;
    // lowered bevel: darker top-left, silver bottom-right, silver inner edge
    RECT edge = r;
    FillSolid(dc, edge, kSilver);
    RECT top{r.left, r.top, r.right, r.top + 1}, left{r.left, r.top, r.left + 1, r.bottom};
    FillSolid(dc, top, kGrey);
    FillSolid(dc, left, kGrey);
    RECT in = r;
    InflateRect(&in, -2, -2);
    FillSolid(dc, in, RGB(248, 248, 248));
    if (max_ > 0 && pos_ > 0) {
        int w = (int)((long long)(in.right - in.left) * pos_ / max_);
        RECT fill = in;
        fill.right = in.left + w;
        // the gradient spans the whole bar, the fill shows its left part
        HRGN clip = CreateRectRgnIndirect(&fill);
        SelectClipRgn(dc, clip);
        HorizontalGradient(dc, in, kLime, kGreen);
        SelectClipRgn(dc, nullptr);
        DeleteObject(clip);
    }
    if (ShowCaption && !caption_.empty()) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, Font());
        DrawTextA(dc, caption_.c_str(), (int)caption_.size(), &in,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
    }
    return true;
}

} // namespace ui
