// Panels, pages and the form: our own window class, whose procedure paints
// panels and hands the child controls' notifications back to them.
#include "ui/Controls.h"

#include <commctrl.h>

#include "system/KeptException.h"
#include "ui/Internal.h"

namespace ui {

namespace {

// Declared ahead because RegisterClasses installs it as the procedure of both window classes
// before its definition further down.
LRESULT CALLBACK ContainerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// Default for first-page-first mode; each TForm copies it in its constructor, so changing it later
// leaves existing forms unchanged.
bool g_firstPageFirst = false;

} // namespace

void SetFirstPageFirst(bool on) { g_firstPageFirst = on; }

// Follows Parent links to the root and returns that root only if it is a TForm; a null argument,
// or a control not yet placed under a form, gives null.
TForm* FormOf(TControl* c) {
    while (c && c->Parent)
        c = c->Parent;
    return dynamic_cast<TForm*>(c);
}

// The body runs once per process: the flag is set before registering, so later calls return at
// once even if a registration failed.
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

    // wc is reused, so the form class keeps the same procedure, instance and cursor; only the name
    // and the icons from icon resource 1 (32 and 16 pixels) are added.
    wc.lpszClassName = kFormClass;
    wc.hIcon = (HICON)LoadImageA(Instance(), MAKEINTRESOURCEA(1), IMAGE_ICON, 32, 32, 0);
    wc.hIconSm = (HICON)LoadImageA(Instance(), MAKEINTRESOURCEA(1), IMAGE_ICON, 16, 16, 0);
    RegisterClassExA(&wc);
}

// ------------------------------------------------------------------ panels

void TPanel::ApplyAlignment() {
    // The flags are tested in the order top, bottom, client, so only the first one set counts;
    // e.g. a 400x300 parent and Height 40 with lkAlignBottom give Left 0, Top 260, Width 400,
    // Height kept at 40.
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

// Alignment is applied again before moving, so an aligned panel stays on its parent's edge instead
// of taking the coordinates it was given.
void TPanel::Moved() {
    ApplyAlignment();
    if (hwnd_)
        MoveWindow(hwnd_, Left, Top, Width, Height, TRUE);
}

void TPanel::CreateHandle() {
    // Without a parent window it returns quietly; the panel is made later when the parent's
    // CreateChildren reaches it. Alignment must come first because CreateChild reads Left, Top,
    // Width and Height.
    if (hwnd_ || !Parent || !Parent->Handle())
        return;
    RegisterClasses();
    ApplyAlignment();
    hwnd_ = CreateChild(kContainerClass, WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT,
                        caption_);
    CreateChildren();
}

// An explicit Color wins unless the panel is a gradient; a gradient reports white, the colour its
// fill ends in; a default colour defers to the parent, and a panel with no parent gives white.
COLORREF TPanel::BackColor() const {
    if (Color != kDefaultColor && !(Looks & lkGradient))
        return Color;
    if (Looks & lkGradient)
        return kWhite;
    return Parent ? Parent->BackColor() : kWhite;
}

// The client rectangle replaces the stored size once a window exists; the gradient runs from Color
// (silver when default) at the top-left to white at the bottom-right.
void TPanel::PaintBackground(HDC dc) {
    RECT r{0, 0, Width, Height};
    if (hwnd_)
        GetClientRect(hwnd_, &r);
    if (Looks & lkGradient)
        DiagonalGradient(dc, r, Color == kDefaultColor ? kSilver : Color, kWhite, 236);
    else
        FillSolid(dc, r, BackColor());
}

// In first-page-first mode only visible children get windows here; hidden pages are made later by
// SetActivePage or by TForm::CreateRemainingHandles. With no form, or the mode off, every child is
// made as usual.
void TPageList::CreateChildren() {
    TForm* form = FormOf(this);
    if (!form || !form->FirstPageFirst()) {
        TPanel::CreateChildren();
        return;
    }
    // the hidden pages come after the first paint
    for (TControl* c : Children)
        if (c->Visible())
            c->CreateHandle();
}

void TPageList::SetActivePage(TControl* page) {
    // a page not made yet (first page first) gets its windows now, hidden
    if (page && hwnd_ && !page->Handle())
        page->CreateHandle();
    // hide first, then show: never two pages at once
    for (TControl* c : Children)
        if (c != page && c->Visible())
            c->SetVisible(false);
    // A null page leaves every page hidden; a page that is already visible is not shown a second
    // time.
    if (page && !page->Visible())
        page->SetVisible(true);
}

// The first visible child counts as active, null when none is; after SetActivePage at most one
// child is visible.
TControl* TPageList::ActivePage() const {
    for (TControl* c : Children)
        if (c->Visible())
            return c;
    return nullptr;
}

// ------------------------------------------------------------------ form

TForm::TForm() : firstPageFirst_(g_firstPageFirst) { Color = kWhite; }

TForm::~TForm() {
    // Windows are torn down first, while every control is still alive, so messages sent during
    // destruction still find live objects through the window property.
    DestroyHandle();
    // children may go in any order now
    for (auto& c : owned_) {
        // Cutting the links means each ~TControl run by owned_.clear() finds no parent list to
        // edit and no child to reset, whatever order the controls are freed in.
        c->Parent = nullptr;
        c->Children.clear();
    }
    Children.clear();
    owned_.clear();
}

// Width and Height are the client size; AdjustWindowRectEx adds caption and border, and the result
// is centred on the screen, e.g. a 512x384 outer window on a 1920x1080 screen lands at 704, 348.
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
    // Messages sent inside CreateWindowExA arrive before Attach, so ContainerProc finds no control
    // for them and treats the window as a plain container.
    Attach(hwnd_);
    SendMessageA(hwnd_, WM_SETFONT, (WPARAM)Font(), FALSE);
    CreateChildren();
}

void TForm::Show() {
    CreateHandle();
    if (!hwnd_)
        return;
    // UpdateWindow sends WM_PAINT directly, so the visible page is painted before Show returns.
    // restPosted_ stops a second Show from posting again and is set only when PostMessageA
    // succeeded.
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
    SetForegroundWindow(hwnd_);
    // painted: the rest follows as the first message of the loop, ahead of
    // any input (posted messages come before input and paint)
    if (firstPageFirst_ && !restPosted_)
        restPosted_ = PostMessageA(hwnd_, kMsgAfterFirstPaint, 0, 0) != FALSE;
}

void TForm::AfterFirstPaint(std::function<void()> work) {
    // With the mode off the work runs at once, inside this call; otherwise it waits in
    // afterFirstPaint_ and runs in the order queued.
    if (!firstPageFirst_) {
        work();
        return;
    }
    afterFirstPaint_.push_back(std::move(work));
}

// owned_ follows the order of Add, which BuildForm takes from the description rows. Panels make
// their own children, so those are then skipped here, and a control whose parent still has no
// window is left alone.
void TForm::CreateRemainingHandles() {
    if (!hwnd_)
        return;
    // in the order of the description: a parent before its children
    for (const auto& c : owned_)
        if (!c->Handle() && c->Parent && c->Parent->Handle())
            c->CreateHandle();
}

// With a window, WM_CLOSE goes through FormMessage, where OnClose can keep the form open; without
// one, OnClose is called directly and its result is ignored.
void TForm::Close() {
    if (hwnd_)
        SendMessageA(hwnd_, WM_CLOSE, 0, 0);
    else if (OnClose)
        OnClose();
}

TControl* TForm::Add(std::unique_ptr<TControl> c) {
    owned_.push_back(std::move(c));
    return owned_.back().get();
}

// The form's own name is checked first; among owned controls the earliest added with that name
// wins, so a duplicate name reaches only the first.
TControl* TForm::Find(const std::string& name) const {
    if (name == Name)
        return const_cast<TForm*>(this);
    for (const auto& c : owned_)
        if (c->Name == name)
            return c.get();
    return nullptr;
}

LRESULT TForm::FormMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
    handled = false;
    switch (msg) {
    case WM_CLOSE:
        // Marked handled even when OnClose returns false, so DefWindowProcA never gets the message
        // and cannot destroy the window against that veto.
        handled = true;
        if (!OnClose || OnClose())
            DestroyHandle();
        return 0;
    case WM_SHOWWINDOW:
        // wp is nonzero when the window is being shown; shownOnce_ limits OnShow to the first
        // show, and break lets default handling go on.
        if (wp && !shownOnce_) {
            shownOnce_ = true;
            if (OnShow)
                OnShow();
        }
        break;
    case WM_DESTROY:
        // PostQuitMessage makes GetMessageA return 0, which ends RunMessageLoop.
        if (QuitOnDestroy)
            PostQuitMessage(0);
        break;
    case kMsgAfterFirstPaint: {
        handled = true;
        CreateRemainingHandles();
        std::vector<std::function<void()>> work;
        // Swapping the queue out first means work that calls AfterFirstPaint again adds to a fresh
        // vector, not to the one being iterated.
        work.swap(afterFirstPaint_);
        for (auto& w : work)
            w();
        return 0;
    }
    }
    return 0;
}


namespace {

LRESULT ContainerMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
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
        // A window whose control is not a TPanel is only validated by BeginPaint and EndPaint.
        if (auto* p = dynamic_cast<TPanel*>(self))
            p->PaintBackground(dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_DRAWITEM: {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        TControl* c = TControl::FromHandle(d->hwndItem);
        // An owner-drawn child reports here and is drawn by its own DrawItem; false falls through
        // to DefWindowProcA.
        if (c && c->DrawItem(*d))
            return TRUE;
        break;
    }
    case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        // Sent while an owner-draw list box is being created, before CreateChild has attached the
        // control, so the height comes from the class constant.
        if (m->CtlType == ODT_LISTBOX) {
            m->itemHeight = TColumnListBox::kRowHeight;
            return TRUE;
        }
        break;
    }
    case WM_COMMAND:
        // Control notifications carry the child window in lp; menu and accelerator commands carry
        // 0 and go to DefWindowProcA.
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
            // Notify sets r and returns true to answer; e.g. a column list box answers TRUE to
            // stop its header's sections from being resized.
            if (c->Notify(n, r))
                return r;
        }
        break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
        // A control may supply its own brush; otherwise the text background and brush take its
        // BackColor, so text blends into the panel behind it. Brushes come from the GetBrush cache
        // and are not deleted here.
        if (TControl* c = TControl::FromHandle((HWND)lp)) {
            if (HBRUSH b = c->CtlColor((HDC)wp))
                return (LRESULT)b;
            SetBkColor((HDC)wp, c->BackColor());
            return (LRESULT)GetBrush(c->BackColor());
        }
        break;
    }
    return DefWindowProcA(h, msg, wp, lp);
}

// An exception must not unwind through DispatchMessage (system code): it is
// kept here and thrown again by the message loop once the call returned.
LRESULT CALLBACK ContainerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    try {
        return ContainerMessage(h, msg, wp, lp);
    } catch (...) {
        // The message then gets its default result from DefWindowProcA, so the system still
        // receives a valid answer.
        sys::KeepCurrentException();
        return DefWindowProcA(h, msg, wp, lp);
    }
}

} // namespace

} // namespace ui
