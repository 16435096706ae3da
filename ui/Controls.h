// A small control layer on raw Win32 standing in for the VCL/LMD/JVCL
// controls the wizard is designed with. Every control keeps its state in the
// object (caption, visibility, list rows ...) and mirrors it into its window
// when the window exists, so the state can be read back with or without one.
//
// Underneath are the standard window classes (BUTTON, STATIC, EDIT, LISTBOX,
// SysHeader32), owner-drawn where the look needs it, so that the keyboard,
// screen readers and automation see real controls with their texts. Every
// control window carries the ID of its designer name (ui/ControlIds.h) and
// the window property "DesignName" (a global atom of the name).
//
// Containers (form, panels, page list, pages) are windows of our own classes;
// they route the notifications of their children (WM_COMMAND, WM_DRAWITEM,
// WM_NOTIFY, WM_CTLCOLOR*) back to the child's control object.
#pragma once
#include <windows.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// What a control looks like, as flags of the form description.
enum Looks : unsigned {
    lkGrey        = 1u << 0,   // label: grey font
    lkBold        = 1u << 1,   // bold font
    lkAlignRight  = 1u << 2,   // label: text right-aligned in its box
    lkHidden      = 1u << 3,   // starts hidden
    lkAlignTop    = 1u << 4,   // panel: aligned to the parent's top (full width)
    lkAlignBottom = 1u << 5,   // panel: aligned to the parent's bottom (full width)
    lkAlignClient = 1u << 6,   // fills the parent
    lkNoHeader    = 1u << 7,   // list box: no header sections
    lkGridLines   = 1u << 8,   // list box: horizontal grid lines
    lkShowCaption = 1u << 9,   // progress fill: draws its caption inside the bar
    lkGradient    = 1u << 10,  // panel: diagonal gradient from Color to white
    lkSelWhiteRed = 1u << 11,  // list box: selected row white with red text
    lkFixedSize   = 1u << 12,  // label: one line in its given width, cut with an ellipsis
    lkCentre      = 1u << 13,  // label: text centred in its box
};

enum class Kind { Panel, PageList, Page, Label, Shape, Image, FlatButton, ProgressFill, Memo,
                  ColumnListBox, Button };

constexpr COLORREF kDefaultColor = CLR_INVALID;

// One row of a form description (wizard/FormDescription.cpp), as BuildForm
// and MakeControl read it:
//   kind     the control class (Kind above).
//   name     the designer name; unique in the form. The row whose parent is
//            null or empty describes the form itself and must come first.
//   parent   the designer name of a row that comes earlier.
//   left, top, width, height
//            the place inside the parent, in pixels. A label with width 0
//            (or height 0) takes the width (height) of its text. A panel
//            with lkAlignTop/Bottom/Client takes its place from its parent.
//   text     the caption. "res:NAME" loads the RCDATA resource NAME (line
//            breaks become CRLF). For a ColumnListBox: its initial rows,
//            separated by "\n", each row's cells separated by the delimiter.
//   looks    lk* flags above, or-ed.
//   fontHeight  pixels; 0 gives the form's 11.
//   color    panel: background; label: text; shape: line; kDefaultColor:
//            the parent's.
//   extra    by kind; null when unused:
//            Image         the BITMAP resource name;
//            ProgressFill  "max=N", the bar's maximum (default 100);
//            ColumnListBox "[d]" (optional: the column delimiter d, default
//                          ';') then the columns "Title:width[:c]" separated
//                          by ",", where ":c" centres the column.
struct ControlDesc {
    Kind kind;
    const char* name;
    const char* parent;
    int left, top, width, height;
    const char* text;
    unsigned looks;
    int fontHeight;      // 0: the form's 11 pixels
    COLORREF color;      // panel: background; label: font; shape: line
    const char* extra;
};

class TForm;

class TControl {
public:
    virtual ~TControl();
    std::string Name;                    // designer name, e.g. "Btn1"
    int Left = 0, Top = 0, Width = 0, Height = 0;

    HWND Handle() const { return hwnd_; }

    const std::string& Caption() const { return caption_; }
    virtual void SetCaption(const std::string& text);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool v);

    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool e);

    // Redraws the control at once (no waiting for WM_PAINT to be queued).
    virtual void Repaint();

    // ---- structure and looks (set by the form builder)
    TControl* Parent = nullptr;
    std::vector<TControl*> Children;     // not owned
    int Id = 0;                          // window ID (ui/ControlIds.h)
    unsigned Looks = 0;
    int FontHeight = 11;
    COLORREF Color = kDefaultColor;

    // Creates the window (and the windows of the children) when the parent
    // has one; does nothing when it exists already.
    virtual void CreateHandle();
    // Destroys the window and its children's windows.
    void DestroyHandle();
    // The colour behind the control: its own for containers, else the parent's.
    virtual COLORREF BackColor() const;
    HFONT Font() const;

    // ---- notifications routed back from the container window
    virtual bool DrawItem(const DRAWITEMSTRUCT&) { return false; }
    virtual void Command(int /*code*/) {}
    virtual bool Notify(NMHDR*, LRESULT&) { return false; }
    virtual HBRUSH CtlColor(HDC) { return nullptr; }
    virtual void Moved() {}

    // The control of a window made by this layer (null for foreign windows).
    static TControl* FromHandle(HWND h);

protected:
    // Creates a child window of the parent's window with this control's
    // place, ID, font and name property.
    HWND CreateChild(const char* cls, DWORD style, DWORD exStyle, const std::string& text);
    void Attach(HWND h);   // binds h to this control (user data, name property)
    // puts h, made after a sibling that follows it, back into the order of
    // the description
    void PlaceAmongSiblings(HWND h);
    virtual void CreateChildren();
    virtual void HandleDestroyed();

    HWND hwnd_ = nullptr;
    std::string caption_;
    bool visible_ = true;
    bool enabled_ = true;
};

// Plain, gradient-filled or client-aligned panel: a container window.
class TPanel : public TControl {
public:
    void CreateHandle() override;
    COLORREF BackColor() const override;
    void PaintBackground(HDC dc);
    void Moved() override;
    // fills place from the alignment flags and the parent's size
    void ApplyAlignment();
};

// One page of a TPageList (a white container filling the list).
class TPage : public TPanel {};

// A container showing exactly one of its pages. On a form that makes its
// windows first page first (SetFirstPageFirst), the list's window gets only
// its visible page at first; a page shown later gets its windows then.
class TPageList : public TPanel {
public:
    void SetActivePage(TControl* page);
    TControl* ActivePage() const;
protected:
    void CreateChildren() override;
};

// STATIC window (owner-drawn): grey/bold/alignment from the looks; sizes
// itself to its text unless it has a fixed size.
class TLabel : public TControl {
public:
    void CreateHandle() override;
    void SetCaption(const std::string& text) override;
    bool DrawItem(const DRAWITEMSTRUCT& d) override;
    void AutoSize();
    bool autoWidth_ = false;    // width follows the text (no width in the description)
    bool autoHeight_ = false;   // height follows the text (no height in the description)
};

// A 1-pixel line (owner-drawn STATIC) in Color.
class TShape : public TControl {
public:
    void CreateHandle() override;
    bool DrawItem(const DRAWITEMSTRUCT& d) override;
};

// A picture resource (RCDATA) in the packed form of ui/PackedPixels.h,
// made into a bitmap of the screen's format, as LoadImage makes one of a
// bitmap resource; null when the resource is missing or damaged.
HBITMAP LoadPackedBitmap(HINSTANCE instance, const char* name);

// A picture from a packed picture resource (STATIC with SS_BITMAP).
class TImage : public TControl {
public:
    std::string ResourceName;
    void CreateHandle() override;
private:
    HBITMAP bitmap_ = nullptr;
};

// Read-only multi-line EDIT with a vertical scroll bar.
class TMemo : public TControl {
public:
    void CreateHandle() override;
    void SetCaption(const std::string& text) override;
    HBRUSH CtlColor(HDC dc) override;
};

// Flat button (LMD speed button look) on an owner-drawn BUTTON window.
class TFlatButton : public TControl {
public:
    std::function<void()> OnClick;
    void CreateHandle() override;
    bool DrawItem(const DRAWITEMSTRUCT& d) override;
    void Command(int code) override;
    // Runs OnClick as a click would (when visible and enabled).
    void Click();
    bool hot_ = false;   // mouse over the button
};

// Standard push button (a BUTTON window of the system's look).
class TButton : public TControl {
public:
    std::function<void()> OnClick;
    void CreateHandle() override;
    void Command(int code) override;
    // Runs OnClick as a click would (when visible and enabled).
    void Click();
};

// Gradient progress fill (lime to green on a lowered bevel) with an optional
// caption drawn inside the bar (SetCaption, shown when ShowCaption is set).
// An owner-drawn STATIC whose window text is the caption.
class TProgressFill : public TControl {
public:
    int Max() const { return max_; }
    void SetMax(int m);
    int Position() const { return pos_; }
    void SetPosition(int p);
    bool ShowCaption = false;
    void SetCaption(const std::string& text) override;

    void CreateHandle() override;
    bool DrawItem(const DRAWITEMSTRUCT& d) override;
protected:
    int max_ = 100, pos_ = 0;
};

// List box with header sections and a column delimiter (';' by default).
// Rows are texts whose columns are separated by the delimiter. The window is
// a LISTBOX (LBS_HASSTRINGS | LBS_OWNERDRAWFIXED, rows 16 pixels high) whose
// strings are the full row texts; the header is a SysHeader32 above it.
class TColumnListBox : public TControl {
public:
    char Delimiter = ';';
    int Count() const { return (int)rows_.size(); }
    const std::string& Row(int i) const { return rows_.at(i); }
    void AddRow(const std::string& text);
    void SetRow(int i, const std::string& text);
    void Clear();
    // Column col of row i (empty when the row has fewer columns).
    std::string Cell(int row, int col) const;
    // Replaces column col of row i, padding missing columns with empty texts.
    void SetCell(int row, int col, const std::string& text);

    struct Column {
        std::string title;
        int width = 100;
        bool centred = false;
    };
    std::vector<Column> Columns;
    static constexpr int kRowHeight = 16;
    static constexpr int kHeaderHeight = 17;

    HWND HeaderHandle() const { return header_; }
    int ItemIndex() const;       // selected row, -1 when none

    void SetVisible(bool v) override;
    void CreateHandle() override;
    bool DrawItem(const DRAWITEMSTRUCT& d) override;
    bool Notify(NMHDR* n, LRESULT& result) override;
    HBRUSH CtlColor(HDC dc) override;
protected:
    void HandleDestroyed() override;
    std::vector<std::string> rows_;
    HWND header_ = nullptr;
};

// The top-level window: fixed single border, caption with system menu and
// close box only, client area of Width x Height centred on the desktop.
// Owns every control made from its description.
class TForm : public TPanel {
public:
    TForm();
    ~TForm() override;

    std::function<void()> OnShow;
    // Asked on every close request; answers whether the form may close.
    std::function<bool()> OnClose;
    // Post WM_QUIT when the window is destroyed (the program's main form).
    bool QuitOnDestroy = false;

    void CreateHandle() override;
    // Shows the window and paints it. On a form made first page first, it
    // then posts itself the rest: the windows not made yet and the work
    // queued by AfterFirstPaint, done in that order before any input.
    void Show();
    // The platform's close request (WM_CLOSE), answered at once.
    void Close();

    // Whether this form makes its windows first page first (taken from
    // SetFirstPageFirst when the form is made).
    bool FirstPageFirst() const { return firstPageFirst_; }
    // Work the first page does not need: on a form made first page first it
    // runs once the window has painted for the first time (never, when the
    // window is never shown); on any other form at once.
    void AfterFirstPaint(std::function<void()> work);
    // Makes every window of the form that is not made yet (in the order of
    // the description, each in its place among its siblings).
    void CreateRemainingHandles();

    // Adds a control made elsewhere to this form (the form owns it).
    TControl* Add(std::unique_ptr<TControl> c);
    TControl* Find(const std::string& name) const;

    LRESULT FormMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled);

private:
    std::vector<std::unique_ptr<TControl>> owned_;
    bool shownOnce_ = false;
    bool firstPageFirst_ = false;
    bool restPosted_ = false;
    std::vector<std::function<void()>> afterFirstPaint_;
};

// How the forms made from now on make their windows: all at once in
// CreateHandle (the default: every window exists as soon as the form's
// does), or first page first: the frame and the visible page of each page
// list before the window shows, the hidden pages after its first paint (or
// when one is shown before that). The controls, their IDs, texts and order
// are the same either way. setup.exe starts first page first.
void SetFirstPageFirst(bool on);
// The form of a control (null when it is in none).
TForm* FormOf(TControl* c);

// Makes one control from a description row (not yet placed in a parent).
std::unique_ptr<TControl> MakeControl(const ControlDesc& d);
// Puts child into parent (both control objects); creates the child's window
// when the parent has one.
void InsertControl(TControl* parent, TControl* child);
// Builds a whole form from its description: the row without a parent is the
// form; the others are created in table order. No window is created yet
// (TForm::CreateHandle does that).
std::unique_ptr<TForm> BuildForm(const ControlDesc* rows, size_t count);

// A font of the given pixel height (Tahoma), cached for the process.
HFONT GetFont(int height, bool bold);
// A solid brush of the colour, cached for the process.
HBRUSH GetBrush(COLORREF c);
// The text of an RCDATA resource of the program, line breaks as CRLF.
std::string LoadTextResource(const char* name);
// Runs the message loop until WM_QUIT; keyboard navigation for form.
int RunMessageLoop(TForm* form);

} // namespace ui
