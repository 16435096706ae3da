// TControl, the base of every control: caption, visibility, window creation
// and the window properties that tie a window to its control and name.
#include "ui/Controls.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/ControlIds.h"

#include "system/KeptException.h"
#include "ui/Internal.h"

namespace ui {

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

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
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        HWND f = form ? form->Handle() : nullptr;
        if (!f || !IsDialogMessageA(f, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // what a window procedure kept goes on from here
        sys::RethrowKeptException();
    }
    return 0;
}

// ------------------------------------------------------------------ TControl

TControl::~TControl() {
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
    return h ? static_cast<TControl*>(GetPropA(h, kControlProp)) : nullptr;
}

void TControl::SetCaption(const std::string& text) {
    caption_ = text;
    if (hwnd_) {
        SetWindowTextA(hwnd_, text.c_str());
        InvalidateRect(hwnd_, nullptr, FALSE);
    }
}

void TControl::SetVisible(bool v) {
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
    if (hwnd_)
        RedrawWindow(hwnd_, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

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
    HandleDestroyed();
}

void TControl::HandleDestroyed() {
    hwnd_ = nullptr;
    for (TControl* c : Children)
        c->HandleDestroyed();
}

COLORREF TControl::BackColor() const { return Parent ? Parent->BackColor() : kWhite; }

HFONT TControl::Font() const { return GetFont(FontHeight, (Looks & lkBold) != 0); }

namespace {

// Takes the two properties off a window as it goes, and gives its name atom
// back: the atoms are global, so a left-over one outlives the program.
LRESULT CALLBACK ReleasePropsProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                  DWORD_PTR) {
    if (msg == WM_NCDESTROY) {
        RemovePropA(h, kControlProp);
        if (ATOM a = (ATOM)(UINT_PTR)RemovePropA(h, kNameProp))
            GlobalDeleteAtom(a);
        RemoveWindowSubclass(h, ReleasePropsProc, id);
    }
    return DefSubclassProc(h, msg, wp, lp);
}

const UINT_PTR kReleasePropsId = 0xC0A7;

} // namespace

void TControl::Attach(HWND h) {
    SetPropA(h, kControlProp, this);
    ATOM a = GlobalAddAtomA(Name.c_str());
    SetPropA(h, kNameProp, (HANDLE)(UINT_PTR)a);
    SetWindowSubclass(h, ReleasePropsProc, kReleasePropsId, 0);
}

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
    PlaceAmongSiblings(h);
    Attach(h);
    SendMessageA(h, WM_SETFONT, (WPARAM)Font(), FALSE);
    return h;
}

void TControl::PlaceAmongSiblings(HWND h) {
    // A window made in the order of the description lands below the
    // windows made before it, which is where it belongs. One made later
    // than a sibling that comes after it in the description (a page made
    // first page first) goes right below its nearest earlier sibling that
    // has a window, or on top: the windows' order (and so the tab order)
    // stays the description's.
    if (!Parent)
        return;
    const auto& sib = Parent->Children;
    auto self = std::find(sib.begin(), sib.end(), this);
    if (self == sib.end())
        return;
    bool laterMade = std::any_of(self + 1, sib.end(), [](TControl* c) { return c->Handle(); });
    if (!laterMade)
        return;
    HWND after = HWND_TOP;
    for (auto it = sib.begin(); it != self; ++it)
        if ((*it)->Handle())
            after = (*it)->Handle();
    SetWindowPos(h, after, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOOWNERZORDER);
}

} // namespace ui
