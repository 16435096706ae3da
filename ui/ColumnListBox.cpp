// The list box with header sections and a column delimiter: an owner-drawn
// LISTBOX under a SysHeader32.
#include "ui/Controls.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/ControlIds.h"
#include "ui/Internal.h"

namespace ui {

// ------------------------------------------------------------------ column list box

void TColumnListBox::AddRow(const std::string& text) {
    // rows_ holds the content even before the window exists. CreateHandle replays it into the list
    // box later.
    rows_.push_back(text);
    if (hwnd_) {
        SendMessageA(hwnd_, LB_ADDSTRING, 0, (LPARAM)text.c_str());
        // the newest row stays in sight
        SendMessageA(hwnd_, LB_SETTOPINDEX, rows_.size() - 1, 0);
    }
}

// rows_.at throws on a bad index before the window is touched. The window row is replaced by
// delete and insert, so the selection and scroll position are saved first and put back. Redraw
// stays off meanwhile so the swap does not flicker.
void TColumnListBox::SetRow(int i, const std::string& text) {
    rows_.at(i) = text;
    if (!hwnd_)
        return;
    int sel = (int)SendMessageA(hwnd_, LB_GETCURSEL, 0, 0);
    int top = (int)SendMessageA(hwnd_, LB_GETTOPINDEX, 0, 0);
    SendMessageA(hwnd_, WM_SETREDRAW, FALSE, 0);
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

// A row index out of range throws. A column past the row's last cell gives an empty string.
std::string TColumnListBox::Cell(int row, int col) const {
    auto cells = Split(rows_.at(row), Delimiter);
    return col >= 0 && col < (int)cells.size() ? cells[col] : std::string();
}

// Missing cells are padded with empty ones. For example, with delimiter ';', SetCell(0, 3, "x") on
// the row "a;b" gives "a;b;;x".
void TColumnListBox::SetCell(int row, int col, const std::string& text) {
    if (col < 0)
        return;
    auto cells = Split(rows_.at(row), Delimiter);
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

// Gives -1 when there is no window. When nothing is selected, it gives whatever LB_GETCURSEL
// returns.
int TColumnListBox::ItemIndex() const {
    return hwnd_ ? (int)SendMessageA(hwnd_, LB_GETCURSEL, 0, 0) : -1;
}

// The header is a sibling window, not a child of the list, so it is shown or hidden separately.
// SW_SHOWNA shows it without activating it.
void TColumnListBox::SetVisible(bool v) {
    TControl::SetVisible(v);
    if (header_)
        ShowWindow(header_, v ? SW_SHOWNA : SW_HIDE);
}

// The header handle is forgotten with the list's own, so SetVisible and Notify never act on a
// destroyed header.
void TColumnListBox::HandleDestroyed() {
    header_ = nullptr;
    TControl::HandleDestroyed();
}

// The header, unless lkNoHeader is set, takes the top kHeaderHeight pixels of the control's area.
// The list box fills the rest.
void TColumnListBox::CreateHandle() {
    if (hwnd_ || !Parent || !Parent->Handle())
        return;
    RegisterClasses();
    HWND parent = Parent->Handle();
    int listTop = Top, listHeight = Height;
    if (!(Looks & lkNoHeader)) {
        header_ = CreateWindowExA(0, WC_HEADERA, "",
                                  WS_CHILD | HDS_HORZ | HDS_FLAT | (visible_ ? WS_VISIBLE : 0),
                                  Left, Top, Width, kHeaderHeight, parent,
                                  (HMENU)(INT_PTR)(Id + kHeaderIdOffset), Instance(), nullptr);
        if (header_) {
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
    // CreateChild places the window from Top and Height. These are moved to the list's part for
    // the call and then restored, so the control still reports its whole area.
    int top = Top, height = Height;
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
    SendMessageA(hwnd_, LB_SETITEMHEIGHT, 0, kRowHeight);
    for (const auto& r : rows_)
        SendMessageA(hwnd_, LB_ADDSTRING, 0, (LPARAM)r.c_str());
}

bool TColumnListBox::DrawItem(const DRAWITEMSTRUCT& d) {
    // An itemID of -1 or one past rows_ only gets a white fill, with no text.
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
    // With no columns, the first cell spans the whole row. Otherwise, cells past the last column
    // are not drawn.
    size_t ncols = Columns.empty() ? 1 : Columns.size();
    for (size_t i = 0; i < ncols && i < cells.size(); ++i) {
        int w = Columns.empty() ? r.right - r.left : Columns[i].width;
        // Each cell has 4 pixels of padding on each side. Its bottom stops one pixel short to
        // leave room for the grid line.
        RECT c{x + 4, r.top, x + w - 4, r.bottom - 1};
        bool centred = !Columns.empty() && Columns[i].centred;
        DrawTextA(d.hDC, cells[i].c_str(), (int)cells[i].size(), &c,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS |
                      (centred ? DT_CENTER : DT_LEFT));
        // Moving x by each column's width keeps the cells lined up with the header sections, whose
        // widths Notify keeps fixed.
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

// Returning TRUE for begin-track and divider double-click stops any section from being resized.
// Every other notification is left to the caller.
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

// The list's background is always white, matching the fills in DrawItem.
HBRUSH TColumnListBox::CtlColor(HDC dc) {
    SetBkColor(dc, kWhite);
    return GetBrush(kWhite);
}

} // namespace ui
