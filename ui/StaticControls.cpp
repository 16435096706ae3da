// Labels, shapes and images: owner-drawn STATIC controls.
#include "ui/Controls.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ui/Internal.h"
#include "ui/PackedPixels.h"

namespace ui {

// ------------------------------------------------------------------ label

void TLabel::AutoSize() {
    // Nothing is measured unless at least one dimension is automatic.
    if (!autoWidth_ && !autoHeight_)
        return;
    bool singleLine = (Looks & lkFixedSize) && caption_.find('\n') == std::string::npos;
    // Measuring uses a screen DC because CreateHandle calls this before the window exists.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font());
    // A zero right edge lets DT_CALCRECT widen the box for an automatic width. Otherwise the text
    // wraps at the fixed Width.
    RECT r{0, 0, autoWidth_ ? 0 : Width, 0};
    // An empty caption is measured as "Ag" so the label keeps one line's height.
    std::string t = caption_.empty() ? std::string("Ag") : caption_;
    UINT flags = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;
    if (singleLine)
        flags |= DT_SINGLELINE;
    else if (!autoWidth_)
        flags |= DT_WORDBREAK;
    DrawTextA(dc, t.c_str(), (int)t.size(), &r, flags);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (autoWidth_)
        Width = r.right - r.left + 1;
    if (autoHeight_)
        Height = r.bottom - r.top;
}

void TLabel::CreateHandle() {
    if (hwnd_ || !Parent || !Parent->Handle())
        return;
    // Sizing first makes the window at its final size.
    AutoSize();
    hwnd_ = CreateChild("STATIC", SS_OWNERDRAW, 0, caption_);
}

void TLabel::SetCaption(const std::string& text) {
    caption_ = text;
    if (!hwnd_)
        return;
    int w = Width, h = Height;
    AutoSize();
    if (w != Width || h != Height) {
        // let the parent repaint what the old size covered
        RECT old{Left, Top, Left + std::max(w, Width), Top + std::max(h, Height)};
        SetWindowPos(hwnd_, nullptr, 0, 0, Width, Height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (Parent && Parent->Handle())
            InvalidateRect(Parent->Handle(), &old, TRUE);
    }
    SetWindowTextA(hwnd_, text.c_str());
    // labels change during long work on this thread: show the text at once
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

bool TLabel::DrawItem(const DRAWITEMSTRUCT& d) {
    RECT r = d.rcItem;
    FillSolid(d.hDC, r, BackColor());
    SetBkMode(d.hDC, TRANSPARENT);
    // An explicit Color wins, then grey for lkGrey, then black. Disabled labels are always silver.
    COLORREF fg = Color != kDefaultColor ? Color : (Looks & lkGrey) ? kGrey : RGB(0, 0, 0);
    if (!enabled_)
        fg = kSilver;
    SetTextColor(d.hDC, fg);
    HGDIOBJ old = SelectObject(d.hDC, Font());
    UINT flags = DT_NOPREFIX | DT_EXPANDTABS |
                 ((Looks & lkAlignRight) ? DT_RIGHT : (Looks & lkCentre) ? DT_CENTER : DT_LEFT);
    // Fixed-size labels without a newline stay on one line and end in an ellipsis. All others
    // wrap.
    if (caption_.find('\n') == std::string::npos && (Looks & lkFixedSize))
        flags |= DT_SINGLELINE | DT_END_ELLIPSIS;
    else
        flags |= DT_WORDBREAK;
    DrawTextA(d.hDC, caption_.c_str(), (int)caption_.size(), &r, flags);
    SelectObject(d.hDC, old);
    return true;
}

// ------------------------------------------------------------------ shape, image

void TShape::CreateHandle() {
    if (hwnd_ || !Parent || !Parent->Handle())
        return;
    hwnd_ = CreateChild("STATIC", SS_OWNERDRAW, 0, caption_);
}

bool TShape::DrawItem(const DRAWITEMSTRUCT& d) {
    // A shape with the default colour is drawn silver.
    FillSolid(d.hDC, d.rcItem, Color == kDefaultColor ? kSilver : Color);
    return true;
}

// The resource holds a BITMAPINFOHEADER followed by packed pixels. Any failure returns null, and
// the caller owns a returned bitmap.
HBITMAP LoadPackedBitmap(HINSTANCE instance, const char* name) {
    HRSRC found = FindResourceA(instance, name, MAKEINTRESOURCEA(10));   // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const uint8_t* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    const DWORD size = found ? SizeofResource(instance, found) : 0;
    BITMAPINFOHEADER info;
    if (!data || size < sizeof info)
        return nullptr;
    // The header is copied because biSizeImage is set on it before the bitmap is made.
    std::memcpy(&info, data, sizeof info);
    // Only single-plane, uncompressed 24-bit images with positive height (bottom-up rows) and 1 to
    // 4096 pixels a side are accepted. This bounds width * height at 16M pixels.
    if (info.biSize != sizeof info || info.biBitCount != 24 || info.biCompression != BI_RGB ||
        info.biPlanes != 1 || info.biWidth <= 0 || info.biWidth > 4096 || info.biHeight <= 0 ||
        info.biHeight > 4096)
        return nullptr;
    const size_t width = size_t(info.biWidth), height = size_t(info.biHeight);
    std::vector<uint8_t> pixels;
    if (!UnpackPixels(data + sizeof info, size - sizeof info, width * height, pixels))
        return nullptr;
    // rows of a DIB are padded to whole 4-byte units
    const size_t stride = (width * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> bits(stride * height, 0);
    for (size_t y = 0; y < height; ++y)
        std::memcpy(&bits[y * stride], &pixels[y * width * 3], width * 3);
    info.biSizeImage = DWORD(bits.size());
    HDC screen = GetDC(nullptr);
    // With CBM_INIT and the screen DC, the pixels become a bitmap compatible with the screen.
    HBITMAP bitmap = CreateDIBitmap(screen, &info, CBM_INIT, bits.data(),
                                    reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

void TImage::CreateHandle() {
    if (hwnd_ || !Parent || !Parent->Handle())
        return;
    hwnd_ = CreateChild("STATIC", SS_BITMAP, 0, caption_);
    // Without a resource name the control stays empty.
    if (!hwnd_ || ResourceName.empty())
        return;
    // The bitmap is loaded once and reused if the window is made again.
    if (!bitmap_)
        bitmap_ = LoadPackedBitmap(Instance(), ResourceName.c_str());
    if (bitmap_) {
        SendMessageA(hwnd_, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap_);
        // A bitmap static resizes itself to its image, so the designed bounds are put back.
        SetWindowPos(hwnd_, nullptr, Left, Top, Width, Height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

} // namespace ui
