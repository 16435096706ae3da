// setup.exe makes its windows first page first: the frame and the page the
// command line opens before the window shows, the other pages and COM right
// after the first paint. The form must end up the same as one made all at
// once: the same windows, IDs, texts, styles and window (tab) order.
#include <gtest/gtest.h>

#include <objbase.h>

#include <string>
#include <vector>

#include "ui/Controls.h"
#include "wizard/FormDescription.h"
#include "wizard/Seams.h"
#include "wizard/TM.h"

namespace {

// One line per window below root, in window order (first child, then the
// next sibling), depth first: its name, class, ID, text and the styles that
// decide showing and tabbing.
void Describe(HWND h, int depth, std::vector<std::string>& out) {
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char name[64] = {}, cls[64] = {}, text[128] = {};
        if (ATOM a = (ATOM)(UINT_PTR)GetPropA(c, "DesignName"))
            GlobalGetAtomNameA(a, name, sizeof name);
        GetClassNameA(c, cls, sizeof cls);
        GetWindowTextA(c, text, sizeof text);
        LONG style = GetWindowLongA(c, GWL_STYLE) & (WS_VISIBLE | WS_TABSTOP | WS_DISABLED);
        RECT r;
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&r), 2);
        out.push_back(std::string(depth * 2, ' ') + name + " " + cls + " id " +
                      std::to_string(GetDlgCtrlID(c)) + " style " + std::to_string(style) +
                      " at " + std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                      std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) +
                      " \"" + text + "\"");
        Describe(c, depth + 1, out);
    }
}

std::vector<std::string> WindowTree(HWND root) {
    std::vector<std::string> out;
    Describe(root, 0, out);
    return out;
}

// Runs what the message queue holds (the posted rest of the form among it).
void Pump() {
    MSG m;
    for (int i = 0; i < 10000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// The page a control sits on (null for the frame).
ui::TControl* PageOf(ui::TControl* c) {
    for (; c; c = c->Parent)
        if (dynamic_cast<ui::TPage*>(c))
            return c;
    return nullptr;
}

// Whether this thread's COM apartment is started (asked without changing it).
bool ApartmentStarted() {
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(hr))
        CoUninitialize();
    return hr == S_FALSE;
}

struct FirstPageCase {
    const char* name;
    const char* commandLine;
    const char* page;
};

void PrintTo(const FirstPageCase& c, std::ostream* os) { *os << c.commandLine; }

class FirstPageFirst : public ::testing::TestWithParam<FirstPageCase> {
protected:
    void SetUp() override {
        MessageBoxSeam = [](HWND, const std::string&, const std::string&, UINT) { return IDOK; };
        ui::SetFirstPageFirst(false);
    }
    void TearDown() override { ui::SetFirstPageFirst(false); }
};

TEST_P(FirstPageFirst, OpeningPageFirstThenTheSameFormAsMadeAllAtOnce) {
    const FirstPageCase& c = GetParam();
    size_t n = 0;
    const ui::ControlDesc* rows = wizard::FormDescription(n);

    // the form made all at once, shown and idle: what the other must become
    std::vector<std::string> whole;
    {
        TM eager(c.commandLine);
        ASSERT_FALSE(eager.Form->FirstPageFirst());
        EXPECT_TRUE(ApartmentStarted()) << "made all at once: COM at once";
        eager.Form->Show();
        Pump();
        whole = WindowTree(eager.Handle());
    }
    ASSERT_FALSE(ApartmentStarted());
    ASSERT_GT(whole.size(), n - 1);

    ui::SetFirstPageFirst(true);
    TM f(c.commandLine);
    ASSERT_TRUE(f.Form->FirstPageFirst());
    ASSERT_NE(f.Handle(), nullptr);
    ASSERT_NE(f.ActivePage(), nullptr);
    EXPECT_EQ(f.ActivePage()->Name, c.page);
    // before the window shows: the frame and the opening page only, no COM
    int made = 0;
    for (size_t i = 1; i < n; ++i) {
        SCOPED_TRACE(rows[i].name);
        ui::TControl* ctl = f.Form->Find(rows[i].name);
        ASSERT_NE(ctl, nullptr);
        ui::TControl* page = PageOf(ctl);
        bool wanted = !page || page->Name == c.page;
        EXPECT_EQ(ctl->Handle() != nullptr, wanted);
        made += ctl->Handle() ? 1 : 0;
    }
    EXPECT_LT(made, (int)n / 2) << "most windows come after the first paint";
    EXPECT_FALSE(ApartmentStarted());

    // shown and painted: the rest comes as the first message
    f.Form->Show();
    EXPECT_TRUE(IsWindowVisible(f.Handle()));
    Pump();
    for (size_t i = 1; i < n; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_NE(f.Form->Find(rows[i].name)->Handle(), nullptr);
    }
    EXPECT_EQ(WindowTree(f.Handle()), whole);
    EXPECT_TRUE(ApartmentStarted());
    EXPECT_EQ(f.ActivePage()->Name, c.page);
}

INSTANTIATE_TEST_SUITE_P(
    RunModes, FirstPageFirst,
    ::testing::Values(FirstPageCase{"Install", "setup.exe /i", "Pg0"},
                      FirstPageCase{"Uninstall", "setup.exe /u", "Pg10"},
                      FirstPageCase{"Repair", "setup.exe", "Pg30"}),
    [](const ::testing::TestParamInfo<FirstPageCase>& i) { return std::string(i.param.name); });

class FirstPageFirstForm : public ::testing::Test {
protected:
    void SetUp() override {
        MessageBoxSeam = [](HWND, const std::string&, const std::string&, UINT) { return IDOK; };
        ui::SetFirstPageFirst(true);
    }
    void TearDown() override { ui::SetFirstPageFirst(false); }
};

// A page shown before the first paint gets its windows when shown, in its
// place among the pages, with the state its controls hold.
TEST_F(FirstPageFirstForm, PageShownBeforeTheFirstPaintIsMadeThen) {
    TM f("setup.exe /i");
    ASSERT_EQ(f.Sys->Handle(), nullptr);
    auto* list = dynamic_cast<ui::TPageList*>(f.PL);
    ASSERT_NE(list, nullptr);
    list->SetActivePage(f.Pg2);
    ASSERT_NE(f.Pg2->Handle(), nullptr);
    EXPECT_TRUE(GetWindowLongA(f.Pg2->Handle(), GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(GetWindowLongA(f.Pg0->Handle(), GWL_STYLE) & WS_VISIBLE);
    ASSERT_NE(f.Sys->Handle(), nullptr);
    EXPECT_EQ(SendMessageA(f.Sys->Handle(), LB_GETCOUNT, 0, 0), 8);
    EXPECT_EQ(f.Pg1->Handle(), nullptr);
    EXPECT_EQ(f.Pg3->Handle(), nullptr);
    // Pg0 first, Pg2 next among the made pages
    EXPECT_EQ(GetWindow(f.PL->Handle(), GW_CHILD), f.Pg0->Handle());
    EXPECT_EQ(GetWindow(f.Pg0->Handle(), GW_HWNDNEXT), f.Pg2->Handle());
    f.Form->Show();
    Pump();
    // every page in the order of the description
    std::vector<HWND> pages;
    for (HWND h = GetWindow(f.PL->Handle(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        pages.push_back(h);
    std::vector<HWND> expected;
    for (ui::TControl* p : {f.Pg0, f.Pg1, f.Pg2, f.Pg3, f.Pg4, f.Pg5, f.Pg6, f.Pg7, f.Pg10,
                            f.Pg11, f.Pg30})
        expected.push_back(p->Handle());
    EXPECT_EQ(pages, expected);
    EXPECT_EQ(f.ActivePage(), f.Pg2);
}

// A form that never shows (a command line that is not ours) starts no COM,
// and ending it leaves the thread's own apartment alone.
TEST_F(FirstPageFirstForm, FormNeverShownLeavesTheThreadsApartmentAlone) {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    {
        TM f("setup.exe /i");
        EXPECT_NE(f.Handle(), nullptr);
    }
    {
        TM f("setup.exe /x");
        EXPECT_EQ(f.Handle(), nullptr);
    }
    // still the thread's own apartment
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    EXPECT_FALSE(ApartmentStarted());
}

} // namespace
