// A small control layer on raw Win32 standing in for the VCL/LMD/JVCL
// controls the wizard is designed with. Every control keeps its state in the
// object (caption, visibility, list rows ...) and mirrors it into its window
// when the window exists, so the state can be read back with or without one.
//
// Underneath are the standard window classes (BUTTON, STATIC, EDIT, LISTBOX,
// SysHeader32), owner-drawn where the look needs it, so that the keyboard,
// screen readers and automation see real controls with their texts.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

namespace ui {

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

protected:
    HWND hwnd_ = nullptr;
    std::string caption_;
    bool visible_ = true;
    bool enabled_ = true;
};

class TLabel;      // STATIC, grey/bold/alignment from the form description
class TShape;      // 1-pixel line
class TImage;      // picture from a resource
class TMemo;       // read-only multi-line EDIT with a vertical scroll bar
class TPanel;      // plain or gradient-filled panel
class TPage;       // one page of a TPageList
class TPageList;   // exactly one page visible

// Flat button (LMD speed button look) on a BUTTON window.
class TFlatButton;

// Gradient progress fill (lime to green on a lowered bevel) with an optional
// caption drawn inside the bar (SetCaption, shown when ShowCaption is set).
class TProgressFill : public TControl {
public:
    int Max() const { return max_; }
    void SetMax(int m);
    int Position() const { return pos_; }
    void SetPosition(int p);
    bool ShowCaption = false;
    void SetCaption(const std::string& text) override;
protected:
    int max_ = 100, pos_ = 0;
};

// List box with header sections and a column delimiter (';' by default).
// Rows are texts whose columns are separated by the delimiter.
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
protected:
    std::vector<std::string> rows_;
};

} // namespace ui
