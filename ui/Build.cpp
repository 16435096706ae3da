// Building controls and the form from the form description.
#include "ui/Controls.h"

#include <cstdlib>
#include <cstring>

#include "ui/ControlIds.h"

#include "ui/Internal.h"

namespace ui {

// ------------------------------------------------------------------ building

std::unique_ptr<TControl> MakeControl(const ControlDesc& d) {
    // The switch covers each Kind this builder makes. The shared fields below are set only after
    // the kind-specific setup.
    std::unique_ptr<TControl> c;
    switch (d.kind) {
    case Kind::Panel: c = std::make_unique<TPanel>(); break;
    case Kind::PageList: c = std::make_unique<TPageList>(); break;
    case Kind::Page: c = std::make_unique<TPage>(); break;
    case Kind::Label: {
        auto l = std::make_unique<TLabel>();
        // A width or height of 0 in the description makes the label size itself on that axis.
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
        // Only an extra of the form "max=N" is read; for example "max=250" gives SetMax(250). Any
        // other extra is ignored, and atoi turns a non-number into 0.
        if (d.extra && std::strncmp(d.extra, "max=", 4) == 0)
            p->SetMax(std::atoi(d.extra + 4));
        c = std::move(p);
        break;
    }
    case Kind::Memo: c = std::make_unique<TMemo>(); break;
    case Kind::ColumnListBox: {
        auto l = std::make_unique<TColumnListBox>();
        // The spec is an optional "[d]" delimiter prefix followed by comma-separated
        // "title:width:c" columns. For example, "[;]Name:120:c,Size" sets the delimiter to ';' and
        // gives a centred 120-wide Name column and a left-aligned Size column with the default
        // width of 100.
        std::string spec = d.extra ? d.extra : "";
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
        // For this kind the text holds the initial rows, one per line, instead of a caption. That
        // is why the caption step below skips it.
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
    // A font height of 0 or less falls back to 11, the same default BuildForm uses for the form.
    c->FontHeight = d.fontHeight > 0 ? d.fontHeight : 11;
    c->Color = d.color;
    c->Id = ControlIdByName(d.name);
    if (d.kind != Kind::ColumnListBox && d.text) {
        // A "res:" prefix takes the caption from the named text resource instead of the literal
        // text.
        if (std::strncmp(d.text, "res:", 4) == 0)
            c->SetCaption(LoadTextResource(d.text + 4));
        else
            c->SetCaption(d.text);
    }
    if (d.looks & lkHidden)
        c->SetVisible(false);
    return c;
}

// Linking both ways before any handle exists lets the panel align itself against its parent. A
// handle is made here only when the parent already has one.
void InsertControl(TControl* parent, TControl* child) {
    child->Parent = parent;
    parent->Children.push_back(child);
    if (auto* p = dynamic_cast<TPanel*>(child))
        p->ApplyAlignment();
    if (parent->Handle())
        child->CreateHandle();
}

// The first pass takes the first row with an empty parent as the form itself and stops there. The
// second pass builds every row that has a parent.
std::unique_ptr<TForm> BuildForm(const ControlDesc* rows, size_t count) {
    auto form = std::make_unique<TForm>();
    for (size_t i = 0; i < count; ++i) {
        const ControlDesc& d = rows[i];
        if (d.parent && *d.parent)
            continue;
        form->Name = d.name;
        form->Width = d.width;
        form->Height = d.height;
        form->SetCaption(d.text ? d.text : "");
        form->FontHeight = d.fontHeight > 0 ? d.fontHeight : 11;
        // The default colour leaves the form's own colour untouched.
        if (d.color != kDefaultColor)
            form->Color = d.color;
        break;
    }
    for (size_t i = 0; i < count; ++i) {
        const ControlDesc& d = rows[i];
        if (!d.parent || !*d.parent)
            continue;
        // Controls are made in row order, so a parent row must come before its children. Otherwise
        // Find cannot see the parent yet and the row is dropped.
        TControl* parent = form->Find(d.parent);
        if (!parent)
            continue;   // a description fault; the binding check reports it
        // The form owns the control through Add. InsertControl only links the raw pointer into the
        // tree.
        TControl* c = form->Add(MakeControl(d));
        InsertControl(parent, c);
    }
    return form;
}

} // namespace ui
