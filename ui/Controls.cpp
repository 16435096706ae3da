/*
 * Implements the controls of a description-driven Win32 UI: a TControl base tied to its window
 * through window properties, owner-drawn labels, shapes, buttons, a progress bar and a column list
 * box, plus panels, page lists and the top-level form. BuildForm turns ControlDesc rows into
 * controls: the first row without a parent becomes the form, and every other row becomes a control
 * owned by the form and linked under the parent it names. Windows are made from
 * TForm::CreateHandle downwards through CreateChildren, and each CreateHandle waits until its
 * parent has a window. All panel and form windows share ContainerProc, which hands child drawing,
 * command, notify and colour messages back to the control stored on the child. Fonts and brushes
 * are cached for the whole process.
 */
#include "ui/Controls.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "ui/ControlIds.h"

namespace ui {

namespace {

// Property names under which Attach stores the control pointer and the name atom; FromHandle and
// the WM_NCDESTROY cleanup read the same names.
const char kControlProp[] = "CorvanaCtl";
const char kNameProp[] = "DesignName";
const char kContainerClass[] = "TCorvanaPanel";
const char kFormClass[] = "TM";

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kGrey = RGB(128, 128, 128);
const COLORREF kSilver = RGB(192, 192, 192);
// Teal shades serve buttons and selected rows; lime to green is the progress fill's gradient.
const COLORREF kTeal = RGB(91, 187, 175);
const COLORREF kTealDark = RGB(62, 150, 139);
const COLORREF kTealLight = RGB(226, 244, 241);
const COLORREF kLime = RGB(0, 255, 0);
const COLORREF kGreen = RGB(0, 128, 0);

// Resources (icon, bitmaps, text) are all loaded from the executable's own module.
HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

LRESULT CALLBACK ContainerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// The static flag is set before registering, so the body runs once per process even if a
// registration fails; both classes use ContainerProc, and the form class adds only its name and
// icons.
void RegisterClasses() {
    static bool done = false;
    if (done)
        return;
    done = true;
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = ContainerProc;
    wc.hInstance = Instance();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kContainerClass;
    RegisterClassExA(&wc);

    wc.lpszClassName = kFormClass;
    wc.hIcon = (HICON)LoadImageA(Instance(), MAKEINTRESOURCEA(1), IMAGE_ICON, 32, 32, 0);
    wc.hIconSm = (HICON)LoadImageA(Instance(), MAKEINTRESOURCEA(1), IMAGE_ICON, 16, 16, 0);
    RegisterClassExA(&wc);
}

// Always yields at least one piece: an empty string gives one empty piece, and adjacent or
// trailing delimiters give empty pieces; e.g. "a||b|" split on '|' gives "a", "", "b", "".
std::vector<std::string> Split(const std::string& s, char delim) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t p = s.find(delim, start);
        if (p == std::string::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, p - start));
        start = p + 1;
    }
}

// The brush comes from the GetBrush cache, so it is not deleted here.
void FillSolid(HDC dc, const RECT& r, COLORREF c) { FillRect(dc, &r, GetBrush(c)); }

// Horizontal gradient from c1 (left) to c2 (right) over r.
void HorizontalGradient(HDC dc, const RECT& r, COLORREF c1, COLORREF c2) {
    TRIVERTEX v[2] = {};
    v[0].x = r.left;
    v[0].y = r.top;
    // TRIVERTEX channels are 16-bit, so each 8-bit value moves to the high byte: 255 becomes
    // 0xFF00.
    v[0].Red = (COLOR16)(GetRValue(c1) << 8);
    v[0].Green = (COLOR16)(GetGValue(c1) << 8);
    v[0].Blue = (COLOR16)(GetBValue(c1) << 8);
    v[1].x = r.right;
    v[1].y = r.bottom;
    v[1].Red = (COLOR16)(GetRValue(c2) << 8);
    v[1].Green = (COLOR16)(GetGValue(c2) << 8);
    v[1].Blue = (COLOR16)(GetBValue(c2) << 8);
    // One rectangle from vertex 0 (top-left) to vertex 1 (bottom-right); the horizontal mode puts
    // c1 on the left edge and c2 on the right.
    GRADIENT_RECT gr{0, 1};
    GradientFill(dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H);
}

// Channels arrive on a 0..255 scale and are multiplied by 256 into the 16-bit range, e.g. 255
// gives 65280.
TRIVERTEX Vertex(LONG x, LONG y, double r, double g, double b) {
    TRIVERTEX v{};
    v.x = x;
    v.y = y;
    v.Red = (COLOR16)(r * 256);
    v.Green = (COLOR16)(g * 256);
    v.Blue = (COLOR16)(b * 256);
    return v;
}

// Diagonal gradient from c1 in the top-left corner to c2 in the bottom-right
// corner, in `steps` bands of equal colour (steps <= 0: smooth).
void DiagonalGradient(HDC dc, const RECT& r, COLORREF c1, COLORREF c2, int steps) {
    int w = r.right - r.left, h = r.bottom - r.top;
    // An empty or inverted rectangle draws nothing.
    if (w <= 0 || h <= 0)
        return;
    auto mix = [&](double t, int a, int b) {
        // With steps > 0, t is cut down to a multiple of 1/steps and then stretched by
        // steps/(steps-1), so t 1 still reaches c2; e.g. steps 236 and t 0.5 give 118/235, about
        // 0.502. With one step the divisor stays 1.
        if (steps > 0)
            t = std::min(1.0, std::floor(t * steps) / (steps - 1 > 0 ? steps - 1 : 1));
        return a + (b - a) * t;
    };
    // The corners carry the colour of their place along the diagonal
    // (t = (x/w + y/h) / 2); two triangles interpolate between them.
    auto at = [&](LONG x, LONG y, double t) {
        return Vertex(x, y, mix(t, GetRValue(c1), GetRValue(c2)),
                      mix(t, GetGValue(c1), GetGValue(c2)),
                      mix(t, GetBValue(c1), GetBValue(c2)));
    };
    // Corners go top-left, top-right, bottom-right, bottom-left, and both triangles share the
    // diagonal from corner 0 to corner 2.
    TRIVERTEX v[4] = {at(r.left, r.top, 0.0), at(r.right, r.top, 0.5),
                      at(r.right, r.bottom, 1.0), at(r.left, r.bottom, 0.5)};
    GRADIENT_TRIANGLE t[2] = {{0, 1, 2}, {0, 2, 3}};
    GradientFill(dc, v, 4, t, 2, GRADIENT_FILL_TRIANGLE);
}

LRESULT CALLBACK FlatButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                DWORD_PTR data) {
    // The subclass data is the TFlatButton passed in its CreateHandle. The first mouse move sets
    // hot_ and asks TrackMouseEvent for one WM_MOUSELEAVE, which clears hot_; each change repaints
    // so DrawItem picks the new colour.
    auto* b = reinterpret_cast<TFlatButton*>(data);
    switch (msg) {
    case WM_MOUSEMOVE:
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
        // The subclass removes itself with the id 1 it was installed with.
        RemoveWindowSubclass(h, FlatButtonProc, 1);
        break;
    }
    return DefSubclassProc(h, msg, wp, lp);
}

} // namespace

// ------------------------------------------------------------------ helpers

HFONT GetFont(int height, bool bold) {
    static std::map<int, HFONT> fonts;
    // Height and weight fold into one key, e.g. height 11 bold gives 23 and normal gives 22. The
    // negative height in CreateFontA asks for character height rather than cell height. Cached
    // fonts are kept for the whole process.
    int key = height * 2 + (bold ? 1 : 0);
    auto it = fonts.find(key);
    if (it != fonts.end())
        return it->second;
    HFONT f = CreateFontA(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                          DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");
    fonts[key] = f;
    return f;
}

// One brush per colour, kept for the process; callers, including the WM_CTLCOLOR replies, must not
// delete it.
HBRUSH GetBrush(COLORREF c) {
    static std::map<COLORREF, HBRUSH> brushes;
    auto it = brushes.find(c);
    if (it != brushes.end())
        return it->second;
    HBRUSH b = CreateSolidBrush(c);
    brushes[c] = b;
    return b;
}

// A missing or unloadable RCDATA resource gives an empty string. Every CR is dropped and every LF
// becomes CRLF, so CRLF and bare LF files both come out as CRLF; a lone CR simply vanishes and NUL
// bytes are skipped.
std::string LoadTextResource(const char* name) {
    HMODULE m = Instance();
    HRSRC r = FindResourceA(m, name, MAKEINTRESOURCEA(10) /* RT_RCDATA */);
    if (!r)
        return std::string();
    HGLOBAL g = LoadResource(m, r);
    const char* p = g ? static_cast<const char*>(LockResource(g)) : nullptr;
    if (!p)
        return std::string();
    std::string raw(p, SizeofResource(m, r));
    // CRLF line breaks whatever the file had, as the EDIT control needs them
    std::string out;
    out.reserve(raw.size() + raw.size() / 32);
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '\r')
            continue;
        if (c == '\n')
            out += "\r\n";
        else if (c != '\0')
            out += c;
    }
    return out;
}

int RunMessageLoop(TForm* form) {
    MSG msg;
    // GetMessageA returns 0 on WM_QUIT and -1 on error, and either ends the loop. The form handle
    // is read afresh for each message, so once the form's window is gone the loop goes on without
    // dialog handling.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        HWND f = form ? form->Handle() : nullptr;
        // IsDialogMessageA gives Tab and arrow navigation across WS_EX_CONTROLPARENT panels; a
        // message it consumes must not be dispatched again.
        if (f && IsDialogMessageA(f, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}

// ------------------------------------------------------------------ TControl

TControl::~TControl() {
    // Taking itself out of the parent's list leaves the parent no dangling pointer; children are
    // only orphaned, not deleted, since the form owns every control.
    if (Parent) {
        auto& sib = Parent->Children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    for (TControl* c : Children)
        c->Parent = nullptr;
    if (hwnd_ && IsWindow(hwnd_))
        DestroyWindow(hwnd_);
}

TControl* TControl::FromHandle(HWND h) {
    // Gives null for a window without the property, such as one not made through Attach.
    return h ? static_cast<TControl*>(GetPropA(h, kControlProp)) : nullptr;
}

void TControl::SetCaption(const std::string& text) {
    // The text is kept even without a window, so CreateHandle can give it to the window later.
    caption_ = text;
    if (hwnd_) {
        SetWindowTextA(hwnd_, text.c_str());
        InvalidateRect(hwnd_, nullptr, FALSE);
    }
}

void TControl::SetVisible(bool v) {
    // SW_SHOWNA shows without activating, so showing a page does not pull activation; without a
    // window the flag alone is stored, and CreateChild turns it into WS_VISIBLE later.
    visible_ = v;
    if (hwnd_)
        ShowWindow(hwnd_, v ? SW_SHOWNA : SW_HIDE);
}

void TControl::SetEnabled(bool e) {
    enabled_ = e;
    if (hwnd_) {
        EnableWindow(hwnd_, e);
        InvalidateRect(hwnd_, nullptr, FALSE);
    }
}

void TControl::Repaint() {
    // RDW_UPDATENOW paints the window and all its children before returning, so this works while
    // long work keeps the message loop from running.
    if (hwnd_)
        RedrawWindow(hwnd_, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// The base control has no window of its own, so CreateChildren returns at once unless a subclass
// already set hwnd_.
void TControl::CreateHandle() { CreateChildren(); }

void TControl::CreateChildren() {
    if (!hwnd_)
        return;
    for (TControl* c : Children)
        c->CreateHandle();
}

void TControl::DestroyHandle() {
    if (hwnd_ && IsWindow(hwnd_))
        DestroyWindow(hwnd_);
    // Runs even when the window is already gone, so hwnd_ is cleared in this control and in every
    // descendant, whose windows DestroyWindow took down with it.
    HandleDestroyed();
}

void TControl::HandleDestroyed() {
    hwnd_ = nullptr;
    for (TControl* c : Children)
        c->HandleDestroyed();
}

// Colour is inherited up the parent chain; a control with no parent gives white.
COLORREF TControl::BackColor() const { return Parent ? Parent->BackColor() : kWhite; }

HFONT TControl::Font() const { return GetFont(FontHeight, (Looks & lkBold) != 0); }

// Besides the pointer for FromHandle, Name is stored as a global atom so another process can read
// it with GlobalGetAtomNameA.
void TControl::Attach(HWND h) {
    SetPropA(h, kControlProp, this);
    ATOM a = GlobalAddAtomA(Name.c_str());
    SetPropA(h, kNameProp, (HANDLE)(UINT_PTR)a);
}

// Returns null when the parent has no window or creation fails. The box is in parent client
// coordinates, and Id doubles as the child window ID, 0 for names not in kControlIds.
HWND TControl::CreateChild(const char* cls, DWORD style, DWORD exStyle, const std::string& text) {
    HWND parent = Parent ? Parent->Handle() : nullptr;
    if (!parent)
        return nullptr;
    style |= WS_CHILD;
    if (visible_)
        style |= WS_VISIBLE;
    if (!enabled_)
        style |= WS_DISABLED;
    HWND h = CreateWindowExA(exStyle, cls, text.c_str(), style, Left, Top, Width, Height, parent,
                             (HMENU)(INT_PTR)Id, Instance(), nullptr);
    if (!h)
        return nullptr;
    // Attach runs after creation, so messages sent inside CreateWindowExA, such as WM_MEASUREITEM,
    // find no control yet.
    Attach(h);
    SendMessageA(h, WM_SETFONT, (WPARAM)Font(), FALSE);
    return h;
}

// ------------------------------------------------------------------ panels

void TPanel::ApplyAlignment() {
    // Only the first alignment flag found counts; e.g. lkAlignClient under a 600x400 parent gives
    // a box at 0,0 sized 600x400, while lkAlignTop keeps Height.
    if (!Parent)
        return;
    int pw = Parent->Width, ph = Parent->Height;
    if (Looks & lkAlignTop) {
        Left = 0;
        Top = 0;
        Width = pw;
    } else if (Looks & lkAlignBottom) {
        Left = 0;
        Top = ph - Height;
        Width = pw;
    } else if (Looks & lkAlignClient) {
        Left = 0;
        Top = 0;
        Width = pw;
        Height = ph;
    }
}

// Reapplying alignment first keeps an aligned panel on its parent's edge whatever coordinates it
// was given.
void TPanel::Moved() {
    ApplyAlignment();
    if (hwnd_)
        MoveWindow(hwnd_, Left, Top, Width, Height, TRUE);
}

void TPanel::CreateHandle() {
    // Without a parent window nothing happens and the parent's CreateChildren makes the panel
    // later. Alignment must come before CreateChild, which reads the box.
    if (hwnd_ || !Parent || !Parent->Handle())
        return;
    RegisterClasses();
    ApplyAlignment();
    hwnd_ = CreateChild(kContainerClass, WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT,
                        caption_);
    CreateChildren();
}

// An explicit Color counts only on a non-gradient panel; a gradient reports white, its end colour,
// and a default colour is inherited.
COLORREF TPanel::BackColor() const {
    if (Color != kDefaultColor && !(Looks & lkGradient))
        return Color;
    if (Looks & lkGradient)
        return kWhite;
    return Parent ? Parent->BackColor() : kWhite;
}

// Before the window exists, the stored size stands for the client rectangle.
void TPanel::PaintBackground(HDC dc) {
    RECT r{0, 0, Width, Height};
    if (hwnd_)
        GetClientRect(hwnd_, &r);
    if (Looks & lkGradient)
        DiagonalGradient(dc, r, Color == kDefaultColor ? kSilver : Color, kWhite, 236);
    else
        FillSolid(dc, r, BackColor());
}

// With a null page every page ends up hidden.
void TPageList::SetActivePage(TControl* page) {
    // hide first, then show: never two pages at once
    for (TControl* c : Children)
        if (c != page && c->Visible())
            c->SetVisible(false);
    if (page && !page->Visible())
        page->SetVisible(true);
}

// The first visible child is taken as the active page, or null when none is visible.
TControl* TPageList::ActivePage() const {
    for (TControl* c : Children)
        if (c->Visible())
            return c;
    return nullptr;
}

// ------------------------------------------------------------------ label

void TLabel::AutoSize() {
    // Measures on a screen DC with DT_CALCRECT: an auto width measures unwrapped text from width
    // 0, while a fixed width wraps within Width. An empty caption is measured as sample text so an
    // auto height still gets one line's height.
    if (!autoWidth_ && !autoHeight_)
        return;
    // This single-line rule matches the one in DrawItem, so the measured layout and the drawn
    // layout agree.
    bool singleLine = (Looks & lkFixedSize) && caption_.find('\n') == std::string::npos;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font());
    RECT r{0, 0, autoWidth_ ? 0 : Width, 0};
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
    // Sizing comes before creation so the window gets its final size; SS_OWNERDRAW sends painting
    // to DrawItem through the parent's WM_DRAWITEM.
    AutoSize();
    hwnd_ = CreateChild("STATIC", SS_OWNERDRAW, 0, caption_);
}

void TLabel::SetCaption(const std::string& text) {
    caption_ = text;
    // Without a window only the text is kept; AutoSize runs later in CreateHandle.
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
    // The explicit Color wins, then grey with lkGrey, then black; a disabled label is always drawn
    // silver.
    COLORREF fg = Color != kDefaultColor ? Color : (Looks & lkGrey) ? kGrey : RGB(0, 0, 0);
    if (!enabled_)
        fg = kSilver;
    SetTextColor(d.hDC, fg);
    HGDIOBJ old = SelectObject(d.hDC, Font());
    UINT flags = DT_NOPREFIX | DT_EXPANDTABS |
                 ((Looks & lkAlignRight) ? DT_RIGHT : (Looks & lkCentre) ? DT_CENTER : DT_LEFT);
    // DT_END_ELLIPSIS cuts overflowing single-line text with an ellipsis; any other text wraps
    // within the rectangle.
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
    // A plain STATIC window whose only drawing is the fill in DrawItem.
    hwnd_ = CreateChild("STATIC", SS_OWNERDRAW, 0, caption_);
}

bool TShape::DrawItem(const DRAWITEMSTRUCT& d) {
    // A default colour draws silver.
    FillSolid(d.hDC, d.rcItem, Color == kDefaultColor ? kSilver : Color);
    return true;
}

void TImage::CreateHandle() {
    if (hwnd_ || !Parent || !Parent->Handle())
        return;
    // The loaded bitmap is kept in bitmap_ and reused if the window is made again.
    hwnd_ = CreateChild("STATIC", SS_BITMAP, 0, caption_);
    if (!hwnd_ || ResourceName.empty())
        return;
    if (!bitmap_)
        bitmap_ = (HBITMAP)LoadImageA(Instance(), ResourceName.c_str(), IMAGE_BITMAP, 0, 0,
                                      LR_DEFAULTCOLOR);
    if (bitmap_) {
        SendMessageA(hwnd_, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap_);
        // A SS_BITMAP static resizes itself to the bitmap on STM_SETIMAGE, so the described box is
        // put back.
        SetWindowPos(hwnd_, nullptr, Left, Top, Width, Height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// ------------------------------------------------------------------ memo

void TMemo::CreateHandle() {
    if (hwnd_ || !Parent || !Parent->Handle())
        return;
    hwnd_ = CreateChild("EDIT", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP,
                        WS_EX_CLIENTEDGE, "");
    if (!hwnd_)
        return;
    // A limit of 0 raises the edit control's text limit to its maximum, so long resource texts
    // fit; 4-pixel margins go on both sides, and the text is set only after that.
    SendMessageA(hwnd_, EM_SETLIMITTEXT, 0, 0);
    SendMessageA(hwnd_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(4, 4));
    SetWindowTextA(hwnd_, caption_.c_str());
}

void TMemo::SetCaption(const std::string& text) { TControl::SetCaption(text); }

// A read-only edit asks for its colours with WM_CTLCOLORSTATIC, which ContainerProc routes here,
// so the memo stays white with black text instead of taking the panel's colour.
HBRUSH TMemo::CtlColor(HDC dc) {
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, kWhite);
    return GetBrush(kWhite);
}

// ------------------------------------------------------------------ flat button

void TFlatButton::CreateHandle() {
    if (hwnd_ || !Parent || !Parent->Handle())
        return;
    // BS_OWNERDRAW has the parent draw the button through WM_DRAWITEM; the subclass gets this
    // pointer for hover tracking.
    hwnd_ = CreateChild("BUTTON", BS_OWNERDRAW | WS_TABSTOP, 0, caption_);
    if (hwnd_)
        SetWindowSubclass(hwnd_, FlatButtonProc, 1, (DWORD_PTR)this);
}

bool TFlatButton::DrawItem(const DRAWITEMSTRUCT& d) {
    RECT r = d.rcItem;
    bool pressed = (d.itemState & ODS_SELECTED) != 0;
    bool disabled = (d.itemState & ODS_DISABLED) != 0;
    // Pressed wins over hot, and hot counts only when enabled; e.g. hovering an enabled button
    // gives light teal with dark text, and pressing it gives teal with white text moved one pixel
    // down and right.
    COLORREF bg = pressed ? kTeal : (hot_ && !disabled) ? kTealLight : kWhite;
    COLORREF fg = disabled ? kGrey : pressed ? kWhite : RGB(32, 32, 32);
    FillSolid(d.hDC, r, bg);
    FrameRect(d.hDC, &r, GetBrush(disabled ? kSilver : kTealDark));
    SetBkMode(d.hDC, TRANSPARENT);
    SetTextColor(d.hDC, fg);
    HGDIOBJ old = SelectObject(d.hDC, Font());
    RECT t = r;
    if (pressed)
        OffsetRect(&t, 1, 1);
    DrawTextA(d.hDC, caption_.c_str(), (int)caption_.size(), &t,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(d.hDC, old);
    // The focus rectangle sits 3 pixels inside the frame and is left out while the system hides
    // keyboard cues (ODS_NOFOCUSRECT).
    if ((d.itemState & ODS_FOCUS) && !(d.itemState & ODS_NOFOCUSRECT)) {
        RECT f = r;
        InflateRect(&f, -3, -3);
        DrawFocusRect(d.hDC, &f);
    }
    return true;
}

void TFlatButton::Command(int code) {
    // Every notification other than BN_CLICKED is ignored.
    if (code == BN_CLICKED)
        Click();
}

void TFlatButton::Click() {
    // The stored flags are checked, so calling Click from code on a hidden or disabled button does
    // nothing.
    if (visible_ && enabled_ && OnClick)
        OnClick();
}

// ------------------------------------------------------------------ push button

void TButton::CreateHandle() {
    if (hwnd_ || !Parent || !Parent->Handle())
        return;
    // A standard push button drawn by the system, unlike TFlatButton.
    hwnd_ = CreateChild("BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, caption_);
}

void TButton::Command(int code) {
    if (code == BN_CLICKED)
        Click();
}

void TButton::Click() {
    // As with TFlatButton, a hidden or disabled button does not fire OnClick.
    if (visible_ && enabled_ && OnClick)
        OnClick();
}

// ------------------------------------------------------------------ progress fill

void TProgressFill::CreateHandle() {
    if (hwnd_ || !Parent || !Parent->Handle())
        return;
    // Owner-drawn STATIC; DrawItem paints the bevel, the fill and the optional caption.
    hwnd_ = CreateChild("STATIC", SS_OWNERDRAW, 0, caption_);
}

void TProgressFill::SetCaption(const std::string& text) {
    TControl::SetCaption(text);
    // The immediate repaint happens only when the caption is drawn on the bar.
    if (hwnd_ && ShowCaption)
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void TProgressFill::SetMax(int m) {
    // A negative maximum becomes 0, and the position is pulled down to fit; e.g. max 100 and
    // position 80, then SetMax(50), leave the position at 50.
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
    // Width - 4 matches the 2-pixel inset DrawItem uses; the long long product stays safe for
    // large maxima. E.g. Width 104 and max 1000 give 0 filled pixels for positions 5 and 9, so no
    // redraw, and position 10 gives 1 pixel.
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
        // E.g. an inner width of 100 with position 30 of max 120 fills 25 pixels.
        int w = (int)((long long)(in.right - in.left) * pos_ / max_);
        RECT fill = in;
        fill.right = in.left + w;
        // the gradient spans the whole bar, the fill shows its left part
        HRGN clip = CreateRectRgnIndirect(&fill);
        // The DC keeps its own copy of the region, so the region can be deleted right after the
        // clip is reset.
        SelectClipRgn(dc, clip);
        HorizontalGradient(dc, in, kLime, kGreen);
        SelectClipRgn(dc, nullptr);
        DeleteObject(clip);
    }
    // The caption is centred on the inner rectangle, over both the fill and the empty part.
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

// ------------------------------------------------------------------ column list box

void TColumnListBox::AddRow(const std::string& text) {
    // rows_ keeps every row even without a window; CreateHandle adds them all to the list box when
    // it is made.
    rows_.push_back(text);
    if (hwnd_) {
        SendMessageA(hwnd_, LB_ADDSTRING, 0, (LPARAM)text.c_str());
        // the newest row stays in sight
        SendMessageA(hwnd_, LB_SETTOPINDEX, rows_.size() - 1, 0);
    }
}

void TColumnListBox::SetRow(int i, const std::string& text) {
    // at() throws std::out_of_range for a bad index before anything changes.
    rows_.at(i) = text;
    if (!hwnd_)
        return;
    int sel = (int)SendMessageA(hwnd_, LB_GETCURSEL, 0, 0);
    int top = (int)SendMessageA(hwnd_, LB_GETTOPINDEX, 0, 0);
    SendMessageA(hwnd_, WM_SETREDRAW, FALSE, 0);
    // Listbox strings cannot be edited in place, so the row is deleted and inserted again with
    // redraw off; selection and scroll position are put back, then one forced repaint shows the
    // result.
    SendMessageA(hwnd_, LB_DELETESTRING, i, 0);
    SendMessageA(hwnd_, LB_INSERTSTRING, i, (LPARAM)text.c_str());
    if (sel == i)
        SendMessageA(hwnd_, LB_SETCURSEL, i, 0);
    SendMessageA(hwnd_, LB_SETTOPINDEX, top, 0);
    SendMessageA(hwnd_, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void TColumnListBox::Clear() {
    rows_.clear();
    if (hwnd_)
        SendMessageA(hwnd_, LB_RESETCONTENT, 0, 0);
}

std::string TColumnListBox::Cell(int row, int col) const {
    // A bad row throws; a column past the last cell, or a negative one, gives an empty string.
    auto cells = Split(rows_.at(row), Delimiter);
    return col >= 0 && col < (int)cells.size() ? cells[col] : std::string();
}

void TColumnListBox::SetCell(int row, int col, const std::string& text) {
    // A negative column changes nothing.
    if (col < 0)
        return;
    auto cells = Split(rows_.at(row), Delimiter);
    // Missing cells are added empty; e.g. row "a|b" with '|' and SetCell at column 3 with "x"
    // gives "a|b||x".
    if ((int)cells.size() <= col)
        cells.resize(col + 1);
    cells[col] = text;
    std::string joined;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i)
            joined += Delimiter;
        joined += cells[i];
    }
    SetRow(row, joined);
}

int TColumnListBox::ItemIndex() const {
    // -1 without a window, and LB_ERR (-1) when nothing is selected.
    return hwnd_ ? (int)SendMessageA(hwnd_, LB_GETCURSEL, 0, 0) : -1;
}

void TColumnListBox::SetVisible(bool v) {
    TControl::SetVisible(v);
    // The header is a separate sibling window, so it has to be shown or hidden along with the
    // list.
    if (header_)
        ShowWindow(header_, v ? SW_SHOWNA : SW_HIDE);
}

void TColumnListBox::HandleDestroyed() {
    // The header is a child of the same parent and goes when that window goes, so only the pointer
    // is cleared here.
    header_ = nullptr;
    TControl::HandleDestroyed();
}

void TColumnListBox::CreateHandle() {
    if (hwnd_ || !Parent || !Parent->Handle())
        return;
    RegisterClasses();
    HWND parent = Parent->Handle();
    int listTop = Top, listHeight = Height;
    // The header and the list are siblings on the parent: the header takes the top kHeaderHeight
    // pixels of the described box and the list the rest.
    if (!(Looks & lkNoHeader)) {
        header_ = CreateWindowExA(0, WC_HEADERA, "",
                                  WS_CHILD | HDS_HORZ | HDS_FLAT | (visible_ ? WS_VISIBLE : 0),
                                  Left, Top, Width, kHeaderHeight, parent,
                                  (HMENU)(INT_PTR)(Id + kHeaderIdOffset), Instance(), nullptr);
        if (header_) {
            // Carrying the list box's pointer lets the header's WM_NOTIFY reach Notify through
            // FromHandle; its ID is Id + kHeaderIdOffset, e.g. RList at 402 gives 1402.
            SetPropA(header_, kControlProp, this);
            SendMessageA(header_, WM_SETFONT, (WPARAM)Font(), FALSE);
            for (size_t i = 0; i < Columns.size(); ++i) {
                HDITEMA it{};
                it.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
                it.cxy = Columns[i].width;
                it.pszText = const_cast<char*>(Columns[i].title.c_str());
                it.fmt = HDF_STRING | (Columns[i].centred ? HDF_CENTER : HDF_LEFT);
                SendMessageA(header_, HDM_INSERTITEMA, i, (LPARAM)&it);
            }
        }
        listTop += kHeaderHeight;
        listHeight -= kHeaderHeight;
    }
    int top = Top, height = Height;
    // CreateChild reads Top and Height, so they hold the list's box only for the call and are put
    // back after it, leaving the fields on the full box.
    Top = listTop;
    Height = listHeight;
    hwnd_ = CreateChild("LISTBOX",
                        WS_VSCROLL | WS_TABSTOP | WS_BORDER | LBS_HASSTRINGS | LBS_OWNERDRAWFIXED |
                            LBS_NOINTEGRALHEIGHT | LBS_NOTIFY,
                        0, "");
    Top = top;
    Height = height;
    if (!hwnd_)
        return;
    // The same height WM_MEASUREITEM gave; then rows stored before the window existed are added.
    SendMessageA(hwnd_, LB_SETITEMHEIGHT, 0, kRowHeight);
    for (const auto& r : rows_)
        SendMessageA(hwnd_, LB_ADDSTRING, 0, (LPARAM)r.c_str());
}

bool TColumnListBox::DrawItem(const DRAWITEMSTRUCT& d) {
    // itemID is -1 when an empty list box is drawn for focus; that case, and any index past rows_,
    // paints plain white.
    if (d.itemID == (UINT)-1 || d.itemID >= rows_.size()) {
        FillSolid(d.hDC, d.rcItem, kWhite);
        return true;
    }
    bool selected = (d.itemState & ODS_SELECTED) != 0;
    COLORREF bg = kWhite, fg = RGB(0, 0, 0);
    if (selected) {
        if (Looks & lkSelWhiteRed) {
            bg = kWhite;
            fg = RGB(255, 0, 0);
        } else {
            bg = kTeal;
            fg = kWhite;
        }
    }
    RECT r = d.rcItem;
    FillSolid(d.hDC, r, bg);
    SetBkMode(d.hDC, TRANSPARENT);
    SetTextColor(d.hDC, fg);
    HGDIOBJ old = SelectObject(d.hDC, Font());
    auto cells = Split(rows_[d.itemID], Delimiter);
    int x = r.left;
    size_t ncols = Columns.empty() ? 1 : Columns.size();
    // Cells beyond the defined columns are not drawn; with no columns, one cell spans the row.
    // Each cell's text is inset 4 pixels, e.g. columns 120 and 80 put the second cell's text from
    // left+124 to left+196.
    for (size_t i = 0; i < ncols && i < cells.size(); ++i) {
        int w = Columns.empty() ? r.right - r.left : Columns[i].width;
        RECT c{x + 4, r.top, x + w - 4, r.bottom - 1};
        bool centred = !Columns.empty() && Columns[i].centred;
        DrawTextA(d.hDC, cells[i].c_str(), (int)cells[i].size(), &c,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS |
                      (centred ? DT_CENTER : DT_LEFT));
        x += w;
    }
    SelectObject(d.hDC, old);
    if (Looks & lkGridLines) {
        RECT g{r.left, r.bottom - 1, r.right, r.bottom};
        FillSolid(d.hDC, g, RGB(224, 224, 224));
    }
    if ((d.itemState & ODS_FOCUS) && !(d.itemState & ODS_NOFOCUSRECT))
        DrawFocusRect(d.hDC, &r);
    return true;
}

bool TColumnListBox::Notify(NMHDR* n, LRESULT& result) {
    // the sections keep the widths of the description
    if (n->hwndFrom == header_ &&
        (n->code == HDN_BEGINTRACKA || n->code == HDN_BEGINTRACKW ||
         n->code == HDN_DIVIDERDBLCLICKA || n->code == HDN_DIVIDERDBLCLICKW)) {
        result = TRUE;
        return true;
    }
    return false;
}

// Keeps the list background white whatever the parent's colour.
HBRUSH TColumnListBox::CtlColor(HDC dc) {
    SetBkColor(dc, kWhite);
    return GetBrush(kWhite);
}

// ------------------------------------------------------------------ form

TForm::TForm() { Color = kWhite; }

TForm::~TForm() {
    // Windows go first while all controls still live; then every link is cut so the controls in
    // owned_ can be freed in any order.
    DestroyHandle();
    // children may go in any order now
    for (auto& c : owned_) {
        c->Parent = nullptr;
        c->Children.clear();
    }
    Children.clear();
    owned_.clear();
}

// The client size is grown to the outer size and centred on the screen, e.g. 512x384 outer on
// 1920x1080 lands at 704, 348.
void TForm::CreateHandle() {
    if (hwnd_)
        return;
    RegisterClasses();
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    DWORD ex = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;
    RECT r{0, 0, Width, Height};
    AdjustWindowRectEx(&r, style, FALSE, ex);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    hwnd_ = CreateWindowExA(ex, kFormClass, caption_.c_str(), style, x, y, w, h, nullptr, nullptr,
                            Instance(), nullptr);
    if (!hwnd_)
        return;
    // Messages sent during CreateWindowExA come before Attach and are handled as a plain
    // container.
    Attach(hwnd_);
    SendMessageA(hwnd_, WM_SETFONT, (WPARAM)Font(), FALSE);
    CreateChildren();
}

void TForm::Show() {
    CreateHandle();
    if (!hwnd_)
        return;
    // UpdateWindow sends WM_PAINT at once, so the form is painted before Show returns.
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
    SetForegroundWindow(hwnd_);
}

void TForm::Close() {
    // With a window, OnClose runs inside FormMessage and can keep the form open; without one its
    // result is ignored.
    if (hwnd_)
        SendMessageA(hwnd_, WM_CLOSE, 0, 0);
    else if (OnClose)
        OnClose();
}

// The form owns every control; the returned pointer lives as long as the form.
TControl* TForm::Add(std::unique_ptr<TControl> c) {
    owned_.push_back(std::move(c));
    return owned_.back().get();
}

// The form's own name comes first; among owned controls the earliest added with the name wins.
TControl* TForm::Find(const std::string& name) const {
    if (name == Name)
        return const_cast<TForm*>(this);
    for (const auto& c : owned_)
        if (c->Name == name)
            return c.get();
    return nullptr;
}

// handled tells ContainerProc to stop; unhandled messages go on to the shared container handling
// and DefWindowProcA.
LRESULT TForm::FormMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
    handled = false;
    switch (msg) {
    case WM_CLOSE:
        // Handled even on a veto, so DefWindowProcA cannot destroy the window after OnClose said
        // no.
        handled = true;
        if (!OnClose || OnClose())
            DestroyHandle();
        return 0;
    case WM_SHOWWINDOW:
        // wp is nonzero when the window is being shown; OnShow fires on the first show only.
        if (wp && !shownOnce_) {
            shownOnce_ = true;
            if (OnShow)
                OnShow();
        }
        break;
    case WM_DESTROY:
        if (QuitOnDestroy)
            PostQuitMessage(0);
        break;
    }
    return 0;
}

namespace {

LRESULT CALLBACK ContainerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    TControl* self = TControl::FromHandle(h);
    // Form handling runs only when the property's control owns this very window.
    if (self && self->Handle() == h) {
        if (auto* form = dynamic_cast<TForm*>(self)) {
            bool handled = false;
            LRESULT r = form->FormMessage(msg, wp, lp, handled);
            if (handled)
                return r;
        }
    }
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;   // painted in WM_PAINT, in one go
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        // Only a window whose control is a TPanel paints; others are just validated.
        if (auto* p = dynamic_cast<TPanel*>(self))
            p->PaintBackground(dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_DRAWITEM: {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        TControl* c = TControl::FromHandle(d->hwndItem);
        // The child's own DrawItem draws it; false falls through to DefWindowProcA.
        if (c && c->DrawItem(*d))
            return TRUE;
        break;
    }
    case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        // Arrives during list box creation, before the control is attached, so the height comes
        // from the class constant.
        if (m->CtlType == ODT_LISTBOX) {
            m->itemHeight = TColumnListBox::kRowHeight;
            return TRUE;
        }
        break;
    }
    case WM_COMMAND:
        // Menu and accelerator commands carry lp 0 and go to DefWindowProcA.
        if (lp) {
            if (TControl* c = TControl::FromHandle((HWND)lp)) {
                c->Command(HIWORD(wp));
                return 0;
            }
        }
        break;
    case WM_NOTIFY: {
        auto* n = reinterpret_cast<NMHDR*>(lp);
        if (TControl* c = TControl::FromHandle(n->hwndFrom)) {
            LRESULT r = 0;
            // A control answers by returning true and setting r.
            if (c->Notify(n, r))
                return r;
        }
        break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
        // A control may supply its own brush; otherwise its inherited BackColor is used for both
        // the text background and the brush.
        if (TControl* c = TControl::FromHandle((HWND)lp)) {
            if (HBRUSH b = c->CtlColor((HDC)wp))
                return (LRESULT)b;
            SetBkColor((HDC)wp, c->BackColor());
            return (LRESULT)GetBrush(c->BackColor());
        }
        break;
    case WM_NCDESTROY:
        // The last message a window gets: the pointer property goes and the name atom is deleted,
        // since global atoms outlive the process.
        if (self && self->Handle() == h) {
            RemovePropA(h, kControlProp);
            if (ATOM a = (ATOM)(UINT_PTR)RemovePropA(h, kNameProp))
                GlobalDeleteAtom(a);
        }
        break;
    }
    return DefWindowProcA(h, msg, wp, lp);
}

} // namespace

// ------------------------------------------------------------------ building

std::unique_ptr<TControl> MakeControl(const ControlDesc& d) {
    // extra carries kind-specific text: an image's bitmap resource name, "max=N" for a progress
    // bar, or a column spec for a list box.
    std::unique_ptr<TControl> c;
    switch (d.kind) {
    case Kind::Panel: c = std::make_unique<TPanel>(); break;
    case Kind::PageList: c = std::make_unique<TPageList>(); break;
    case Kind::Page: c = std::make_unique<TPage>(); break;
    case Kind::Label: {
        auto l = std::make_unique<TLabel>();
        // A width or height of 0 in the row turns on auto-sizing in that direction.
        l->autoWidth_ = d.width == 0;
        l->autoHeight_ = d.height == 0;
        c = std::move(l);
        break;
    }
    case Kind::Shape: c = std::make_unique<TShape>(); break;
    case Kind::Image: {
        auto i = std::make_unique<TImage>();
        if (d.extra)
            i->ResourceName = d.extra;
        c = std::move(i);
        break;
    }
    case Kind::FlatButton: c = std::make_unique<TFlatButton>(); break;
    case Kind::Button: c = std::make_unique<TButton>(); break;
    case Kind::ProgressFill: {
        auto p = std::make_unique<TProgressFill>();
        p->ShowCaption = (d.looks & lkShowCaption) != 0;
        // atoi reads up to the first non-digit, e.g. "max=250" gives 250.
        if (d.extra && std::strncmp(d.extra, "max=", 4) == 0)
            p->SetMax(std::atoi(d.extra + 4));
        c = std::move(p);
        break;
    }
    case Kind::Memo: c = std::make_unique<TMemo>(); break;
    case Kind::ColumnListBox: {
        auto l = std::make_unique<TColumnListBox>();
        std::string spec = d.extra ? d.extra : "";
        // An optional delimiter in brackets comes first, then comma-separated title:width:c
        // entries, width 100 by default and "c" for centred; e.g. "[;]Name:120,Size:60:c" sets ';'
        // and two columns.
        if (spec.size() >= 3 && spec[0] == '[' && spec[2] == ']') {
            l->Delimiter = spec[1];
            spec = spec.substr(3);
        }
        if (!spec.empty())
            for (const auto& col : Split(spec, ',')) {
                auto parts = Split(col, ':');
                TColumnListBox::Column cd;
                cd.title = parts[0];
                cd.width = parts.size() > 1 ? std::atoi(parts[1].c_str()) : 100;
                cd.centred = parts.size() > 2 && parts[2] == "c";
                l->Columns.push_back(cd);
            }
        // A list box's text gives its rows, one per line, and is not used as a caption.
        if (d.text && *d.text)
            for (const auto& row : Split(d.text, '\n'))
                l->AddRow(row);
        c = std::move(l);
        break;
    }
    }
    c->Name = d.name;
    c->Left = d.left;
    c->Top = d.top;
    c->Width = d.width;
    c->Height = d.height;
    c->Looks = d.looks;
    c->FontHeight = d.fontHeight > 0 ? d.fontHeight : 11;
    c->Color = d.color;
    // 0 for names not in kControlIds.
    c->Id = ControlIdByName(d.name);
    if (d.kind != Kind::ColumnListBox && d.text) {
        // A "res:" prefix loads the caption from the RCDATA resource named by the rest.
        if (std::strncmp(d.text, "res:", 4) == 0)
            c->SetCaption(LoadTextResource(d.text + 4));
        else
            c->SetCaption(d.text);
    }
    // Hidden before any window exists, so the window is created without WS_VISIBLE.
    if (d.looks & lkHidden)
        c->SetVisible(false);
    return c;
}

void InsertControl(TControl* parent, TControl* child) {
    child->Parent = parent;
    parent->Children.push_back(child);
    // Alignment runs now so the panel's box matches its parent before any window exists; with a
    // live parent the child window is made at once.
    if (auto* p = dynamic_cast<TPanel*>(child))
        p->ApplyAlignment();
    if (parent->Handle())
        child->CreateHandle();
}

std::unique_ptr<TForm> BuildForm(const ControlDesc* rows, size_t count) {
    auto form = std::make_unique<TForm>();
    for (size_t i = 0; i < count; ++i) {
        const ControlDesc& d = rows[i];
        // The first row without a parent describes the form; later parentless rows are ignored.
        if (d.parent && *d.parent)
            continue;
        form->Name = d.name;
        form->Width = d.width;
        form->Height = d.height;
        form->SetCaption(d.text ? d.text : "");
        form->FontHeight = d.fontHeight > 0 ? d.fontHeight : 11;
        if (d.color != kDefaultColor)
            form->Color = d.color;
        break;
    }
    for (size_t i = 0; i < count; ++i) {
        const ControlDesc& d = rows[i];
        if (!d.parent || !*d.parent)
            continue;
        // Find searches only controls already added, so a row must come after its parent's row or
        // it is skipped.
        TControl* parent = form->Find(d.parent);
        if (!parent)
            continue;   // a description fault; the binding check reports it
        TControl* c = form->Add(MakeControl(d));
        InsertControl(parent, c);
    }
    return form;
}

} // namespace ui
