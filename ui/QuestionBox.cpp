/*
 * Shows a Yes/No question in a dialog built from an in-memory template that holds no controls.
 * AskYesNo passes a TQuestion through DialogBoxIndirectParamA, QuestionProc receives it in
 * WM_INITDIALOG and hands it to Layout, which creates the icon, text and buttons and sizes
 * everything from the system message font. Layout leaves any font it creates in the TQuestion, and
 * AskYesNo deletes it once the dialog has ended. WM_COMMAND ends the dialog with IDYES, or with
 * IDNO for No and Cancel, and any other result sends the same question to the standard message
 * box.
 */
#include "ui/QuestionBox.h"

#include <vector>

namespace ui {

namespace {

const int kTextId = 0xFFFF;   // a static's usual id
const int kIconId = 20;

// font is filled in by Layout and deleted by AskYesNo, and it stays null when the system metrics
// cannot be read.
struct TQuestion {
    std::string text;
    std::string caption;
    bool yesIsDefault;
    HFONT font = nullptr;
};

// An empty dialog: WS_SYSMENU gives the close box, DS_MODALFRAME the frame
// of a message box. The controls are made and placed in WM_INITDIALOG, in
// pixels of the system's message font, as the message box places its own.
std::vector<WORD> EmptyTemplate() {
    // Three zero words follow the header: no menu, the default dialog class and an empty title.
    // The 100 x 40 size is replaced by Layout.
    std::vector<WORD> t(sizeof(DLGTEMPLATE) / sizeof(WORD) + 3, 0);   // + menu, class, title
    DLGTEMPLATE* d = reinterpret_cast<DLGTEMPLATE*>(t.data());
    d->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | DS_CENTER;
    d->dwExtendedStyle = WS_EX_DLGMODALFRAME;
    d->cdit = 0;
    d->cx = 100;
    d->cy = 40;
    return t;
}

// Children start at zero size and are placed by Layout. A null font leaves the control's own font.
HWND Child(HWND dlg, const char* cls, const std::string& text, DWORD style, int id, HFONT font) {
    HWND h = CreateWindowExA(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, dlg,
                             (HMENU)(INT_PTR)id, GetModuleHandleA(nullptr), nullptr);
    if (h && font)
        SendMessageA(h, WM_SETFONT, (WPARAM)font, FALSE);
    return h;
}

void Layout(HWND dlg, TQuestion& q) {
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        q.font = CreateFontIndirectA(&metrics.lfMessageFont);
    // Without the message font the stock GUI font is used, and q.font stays null, so nothing is
    // deleted later.
    HFONT font = q.font ? q.font : (HFONT)GetStockObject(DEFAULT_GUI_FONT);
    SetWindowTextA(dlg, q.caption.c_str());

    HWND icon = Child(dlg, "STATIC", "", SS_ICON, kIconId, nullptr);
    SendMessageA(icon, STM_SETICON, (WPARAM)LoadIcon(nullptr, IDI_QUESTION), 0);
    HWND text = Child(dlg, "STATIC", q.text, SS_LEFT | SS_NOPREFIX, kTextId, font);
    HWND yes = Child(dlg, "BUTTON", "&Yes",
                     WS_TABSTOP | WS_GROUP | (q.yesIsDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                     IDYES, font);
    HWND no = Child(dlg, "BUTTON", "&No",
                    WS_TABSTOP | (q.yesIsDefault ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON), IDNO, font);

    // the text's size in the message font
    RECT textBox = {0, 0, GetSystemMetrics(SM_CXSCREEN) / 2, 0};
    // 6 x 13 are the units used when no DC or text metrics are available. The text box wraps at
    // half the screen width, and DT_CALCRECT sets its bottom to the wrapped height.
    int unitX = 6, unitY = 13;
    if (HDC dc = GetDC(dlg)) {
        HGDIOBJ old = SelectObject(dc, font);
        DrawTextA(dc, q.text.c_str(), (int)q.text.size(), &textBox,
                  DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
        TEXTMETRICA tm = {};
        if (GetTextMetricsA(dc, &tm)) {
            unitX = tm.tmAveCharWidth;
            unitY = tm.tmHeight;
        }
        SelectObject(dc, old);
        ReleaseDC(dlg, dc);
    }
    // For example, unitX 7, unitY 16, a 32 px icon and 200 x 32 text give margin 16, buttons 84 x
    // 28 with gap 7, and bodyW 248 against buttonsW 175. That makes the client area 280 x 108 (16
    // + 32 + 16 + 28 + 16).
    const int margin = unitY;
    const int iconSize = GetSystemMetrics(SM_CXICON);
    const int buttonW = unitX * 12, buttonH = unitY * 7 / 4, gap = unitX;
    const int textW = textBox.right - textBox.left, textH = textBox.bottom - textBox.top;
    const int bodyH = textH > iconSize ? textH : iconSize;
    const int bodyW = iconSize + margin + textW;
    const int buttonsW = 2 * buttonW + gap;
    int clientW = 2 * margin + (bodyW > buttonsW ? bodyW : buttonsW);
    int clientH = margin + bodyH + margin + buttonH + margin;

    // Nothing is repainted here because the dialog is not shown yet.
    MoveWindow(icon, margin, margin, iconSize, iconSize, FALSE);
    MoveWindow(text, margin + iconSize + margin, margin + (bodyH - textH) / 2, textW, textH, FALSE);
    const int buttonsLeft = (clientW - buttonsW) / 2, buttonsTop = clientH - margin - buttonH;
    MoveWindow(yes, buttonsLeft, buttonsTop, buttonW, buttonH, FALSE);
    MoveWindow(no, buttonsLeft + buttonW + gap, buttonsTop, buttonW, buttonH, FALSE);

    // the window around that client area, centred on the owner (or the screen)
    RECT frame = {0, 0, clientW, clientH};
    // Turns the client size into a window size using the dialog's own styles.
    AdjustWindowRectEx(&frame, (DWORD)GetWindowLongA(dlg, GWL_STYLE), FALSE,
                       (DWORD)GetWindowLongA(dlg, GWL_EXSTYLE));
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    RECT around;
    HWND owner = GetWindow(dlg, GW_OWNER);
    // A missing or hidden owner centres the dialog on the work area instead.
    if (!owner || !IsWindowVisible(owner) || !GetWindowRect(owner, &around))
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &around, 0);
    int x = around.left + (around.right - around.left - w) / 2;
    int y = around.top + (around.bottom - around.top - h) / 2;
    // Only the left and top edges are kept on screen.
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    SetWindowPos(dlg, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    // Tells the dialog manager which button Enter presses, matching the BS_DEFPUSHBUTTON style set
    // in Layout.
    SendMessageA(dlg, DM_SETDEFID, q.yesIsDefault ? IDYES : IDNO, 0);
}

INT_PTR CALLBACK QuestionProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: {
        TQuestion& q = *reinterpret_cast<TQuestion*>(lp);
        SetWindowLongPtrA(dlg, DWLP_USER, lp);
        Layout(dlg, q);
        MessageBeep(MB_ICONQUESTION);
        SetFocus(GetDlgItem(dlg, q.yesIsDefault ? IDYES : IDNO));
        // Returning TRUE would let the dialog manager move the focus to the first tab stop.
        return FALSE;   // the focus is set
    }
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDYES: EndDialog(dlg, IDYES); return TRUE;
        case IDNO:
        case IDCANCEL:   // Escape, and the close box through WM_CLOSE
            EndDialog(dlg, IDNO);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

} // namespace

int AskYesNo(HWND owner, const std::string& text, const std::string& caption, bool yesIsDefault) {
    TQuestion q{text, caption, yesIsDefault};
    std::vector<WORD> tmpl = EmptyTemplate();
    INT_PTR answer = DialogBoxIndirectParamA(GetModuleHandleA(nullptr),
                                             reinterpret_cast<DLGTEMPLATE*>(tmpl.data()), owner,
                                             &QuestionProc, (LPARAM)&q);
    // The font is deleted only after the dialog and its children are gone.
    if (q.font)
        DeleteObject(q.font);
    // Any other result, such as -1 when the dialog cannot be made, falls back to the message box.
    if (answer == IDYES || answer == IDNO)
        return (int)answer;
    return MessageBoxA(owner, text.c_str(), caption.c_str(),
                       MB_YESNO | MB_ICONQUESTION | (yesIsDefault ? MB_DEFBUTTON1 : MB_DEFBUTTON2));
}

} // namespace ui
