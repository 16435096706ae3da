// In-process tests of the wizard form: run modes, the steps of Btn1, the
// close rule, the fatal-error exit and the form built from its description.
// Message boxes and the process exit go through the two seams.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "download/TDownload.h"
#include "ui/ControlIds.h"
#include "wizard/CommandLine.h"
#include "wizard/FormDescription.h"
#include "wizard/Seams.h"
#include "system/KeptException.h"
#include "wizard/TM.h"

namespace {

struct ProcessExit {
    UINT code;
};

struct Box {
    std::string text, caption;
    UINT flags;
};

class Wizard : public ::testing::Test {
protected:
    std::vector<Box> boxes;
    void SetUp() override {
        MessageBoxSeam = [this](HWND, const std::string& text, const std::string& caption,
                                UINT flags) {
            boxes.push_back({text, caption, flags});
            return IDOK;
        };
        ProcessExitSeam = [](UINT code) { throw ProcessExit{code}; };
    }
};

std::string WindowText(HWND h) {
    char buf[512] = {};
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
}

// ---------------------------------------------------------------- run modes

struct RunModeCase {
    const char* name;
    const char* commandLine;
    bool recognised;
    int step;
    const char* page;
    bool btn1Visible;
    const char* btn1Caption;
};

void PrintTo(const RunModeCase& c, std::ostream* os) { *os << c.commandLine; }

class RunMode : public Wizard, public ::testing::WithParamInterface<RunModeCase> {};

TEST_P(RunMode, ChoosesStepPageAndButton) {
    const RunModeCase& c = GetParam();
    TM form(c.commandLine);
    EXPECT_EQ(SkipRun, !c.recognised);
    if (!c.recognised) {
        // no job: the program ends without ever making a window
        EXPECT_EQ(form.Handle(), nullptr);
        EXPECT_EQ(form.Step, 0);
        return;
    }
    ASSERT_NE(form.Handle(), nullptr);
    EXPECT_FALSE(IsWindowVisible(form.Handle()));   // made, not yet shown
    EXPECT_EQ(form.Step, c.step);
    ASSERT_NE(form.ActivePage(), nullptr);
    EXPECT_EQ(form.ActivePage()->Name, c.page);
    EXPECT_EQ(form.Btn1->Visible(), c.btn1Visible);
    EXPECT_EQ(form.Btn1->Caption(), c.btn1Caption);
    EXPECT_EQ(WindowText(form.Btn1->Handle()), c.btn1Caption);
    EXPECT_TRUE(form.Btn2->Visible());
    EXPECT_TRUE(form.CanClose);
    EXPECT_TRUE(boxes.empty());
}

std::string RunModeName(const ::testing::TestParamInfo<RunModeCase>& i) { return i.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Table, RunMode,
    ::testing::Values(RunModeCase{"i", "setup.exe /i", true, 0, "Pg0", true, "Agree"},
                      RunModeCase{"I", "setup.exe /I", true, 0, "Pg0", true, "Agree"},
                      RunModeCase{"u", "setup.exe /u", true, 10, "Pg10", true, "Uninstall"},
                      RunModeCase{"U", "setup.exe /U", true, 10, "Pg10", true, "Uninstall"},
                      RunModeCase{"QuotedU", "setup.exe \"/u\"", true, 10, "Pg10", true, "Uninstall"},
                      RunModeCase{"QuotedProgramPathU",
                                  "\"C:\\Program Files\\Corvana II\\setup.exe\" /u", true, 10,
                                  "Pg10", true, "Uninstall"},
                      RunModeCase{"UAndMore", "setup.exe /u x", true, 30, "Pg30", false, "Agree"},
                      RunModeCase{"None", "setup.exe", true, 30, "Pg30", false, "Agree"},
                      // an empty parameter ends the count
                      RunModeCase{"EmptyOnly", "setup.exe \"\"", true, 30, "Pg30", false, "Agree"},
                      RunModeCase{"UThenEmpty", "setup.exe /u \"\"", true, 10, "Pg10", true,
                                  "Uninstall"},
                      RunModeCase{"IThenEmptyThenMore", "setup.exe /i \"\" x", true, 0, "Pg0", true,
                                  "Agree"},
                      RunModeCase{"EmptyThenU", "setup.exe \"\" /u", true, 30, "Pg30", false, "Agree"},
                      RunModeCase{"HyphenI", "setup.exe -i", false, 0, "", false, ""},
                      RunModeCase{"IX", "setup.exe /ix", false, 0, "", false, ""},
                      RunModeCase{"X", "setup.exe /x", false, 0, "", false, ""}),
    RunModeName);

TEST(CommandLine, SplitsLikeTheClassLibrary) {
    using V = std::vector<std::string>;
    EXPECT_EQ(wizard::SplitParams("setup.exe /u x"), (V{"setup.exe", "/u", "x"}));
    EXPECT_EQ(wizard::SplitParams("  a\t\"b c\"d  \"\" e"), (V{"a", "b cd", "", "e"}));
    EXPECT_EQ(wizard::SplitParams("\"C:\\Program Files\\s.exe\""), (V{"C:\\Program Files\\s.exe"}));
    EXPECT_EQ(wizard::SplitParams(""), V{});
    EXPECT_EQ(wizard::ParamCount(V{"setup.exe", "/u", "", "x"}), 1);
    EXPECT_EQ(wizard::ParamCount(V{"setup.exe", "", "/u"}), 0);
    EXPECT_EQ(wizard::ParamCount(V{"setup.exe", "a", "b"}), 2);
    EXPECT_EQ(wizard::AsciiLower("/I\xC4Z"), "/i\xC4z");   // only ASCII letters change
}

TEST(ExeDir, EndsWithBackslash) {
    EXPECT_EQ(wizard::ExtractFilePath("C:\\setup.exe"), "C:\\");
    EXPECT_EQ(wizard::ExtractFilePath("C:\\Program Files\\Corvana II\\setup.exe"),
              "C:\\Program Files\\Corvana II\\");
    TM form("setup.exe /i");
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string s = self;
    ASSERT_FALSE(form.ExeDir.empty());
    EXPECT_EQ(form.ExeDir.back(), '\\');
    EXPECT_EQ(form.ExeDir, s.substr(0, s.rfind('\\') + 1));
}

// ---------------------------------------------------------------- steps

// Step 0 after "Agree": the check page with Btn1 hidden while the checks run,
// then the outcome of the checks (forced through the fields by the tests).
void AfterChecks(TM& f, bool earlierInstallation) {
    f.ShowPage(f.Pg1);
    f.Btn1->SetVisible(false);
    f.ShowCheckResult(earlierInstallation);
}

// Where the window rests after a click.
struct Rest {
    int step;
    const char* page;
    bool btn1Visible;
    const char* btn1Caption;
    bool btn2Visible;
};

void ExpectRest(const TM& f, const Rest& r) {
    EXPECT_EQ(f.Step, r.step);
    ASSERT_NE(f.ActivePage(), nullptr);
    EXPECT_EQ(f.ActivePage()->Name, r.page);
    EXPECT_EQ(f.Btn1->Visible(), r.btn1Visible);
    if (r.btn1Visible) {
        EXPECT_EQ(f.Btn1->Caption(), r.btn1Caption);
    }
    EXPECT_EQ(f.Btn2->Visible(), r.btn2Visible);
    // exactly one page of the page list shows
    int shown = 0;
    for (ui::TControl* p : {f.Pg0, f.Pg1, f.Pg2, f.Pg3, f.Pg4, f.Pg5, f.Pg6, f.Pg7, f.Pg10,
                            f.Pg11, f.Pg30})
        shown += (GetWindowLongA(p->Handle(), GWL_STYLE) & WS_VISIBLE) ? 1 : 0;
    EXPECT_EQ(shown, 1);
}

struct FlowCase {
    const char* name;
    bool sysProblems, codecMissing;
    std::vector<Rest> rests;   // after each click on "Next", from Pg2 on
};

void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }

class InstallFlow : public Wizard, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(InstallFlow, NextWalksThePagesOfTheFlags) {
    const FlowCase& c = GetParam();
    TM f("setup.exe /i");
    // what the checks of step 0 answer
    AfterChecks(f, false);
    ExpectRest(f, {2, "Pg2", true, "Next", true});
    f.SysProblems = c.sysProblems;
    f.CodecMissing = c.codecMissing;
    for (const Rest& r : c.rests) {
        f.Btn1Click(f.Btn1);
        ExpectRest(f, r);
        if (r.step == 4) {
            // the download frame fills the panel of Pg4
            ASSERT_NE(Download, nullptr);
            EXPECT_EQ(Download->Title->Caption(), "Optional download 'K-Lite codec pack'");
            EXPECT_EQ(Download->Folder, f.ExeDir);
            EXPECT_EQ(Download->InfoUrl, kCodecInfoUrl);
            ASSERT_NE(Download->Frame->Handle(), nullptr);
            EXPECT_EQ(GetParent(Download->Frame->Handle()), f.Pg4Panel->Handle());
            RECT r1, r2;
            GetClientRect(Download->Frame->Handle(), &r1);
            GetClientRect(f.Pg4Panel->Handle(), &r2);
            EXPECT_EQ(r1.right, r2.right);
            EXPECT_EQ(r1.bottom, r2.bottom);
        } else {
            EXPECT_EQ(Download, nullptr);
        }
    }
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Flags, InstallFlow,
    ::testing::Values(
        FlowCase{"NoProblemsCodecThere", false, false, {{5, "Pg5", true, "Install", true}}},
        FlowCase{"ProblemsCodecThere", true, false,
                 {{3, "Pg3", true, "Next", true}, {5, "Pg5", true, "Install", true}}},
        FlowCase{"NoProblemsCodecMissing", false, true,
                 {{4, "Pg4", true, "Next", true}, {5, "Pg5", true, "Install", true}}},
        FlowCase{"ProblemsCodecMissing", true, true,
                 {{3, "Pg3", true, "Next", true},
                  {4, "Pg4", true, "Next", true},
                  {5, "Pg5", true, "Install", true}}}),
    [](const ::testing::TestParamInfo<FlowCase>& i) { return std::string(i.param.name); });

// A setup folder with the sample's archive: the install step places it
// whole and the configuration step after it registers the sample's
// components and converts its demo songs, as for a user.
std::string SetupFolderWithSampleArchive() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string dir = std::string(temp) + "wizard-sample-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    std::string archive = std::string("Z:") + WIZARD_DIST_DIR + "/qptinst.ilb";
    for (char& c : archive)
        if (c == '/') c = '\\';
    EXPECT_TRUE(CopyFileA(archive.c_str(), (dir + "qptinst.ilb").c_str(), FALSE)) << archive;
    return dir;
}

TEST_F(Wizard, InstallCopiesThenOffersOnlyClose) {
    TM f("setup.exe /i");
    f.ExeDir = SetupFolderWithSampleArchive();
    AfterChecks(f, false);
    f.Btn1Click(f.Btn1);   // -> Pg5
    ExpectRest(f, {5, "Pg5", true, "Install", true});
    f.Btn1Click(f.Btn1);   // Install
    ExpectRest(f, {7, "Pg7", true, "Close", false});
    EXPECT_TRUE(f.CanClose);
    HWND h = f.Handle();
    f.Btn1Click(f.Btn1);   // Close
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(f.Handle(), nullptr);
}

// The close box pressed while the copy step works (entries read ahead on a
// second thread): the requests are taken from the queue during the copy,
// refused, and the install runs to its end.
TEST_F(Wizard, CloseRequestsDuringTheCopyAreRefusedAndTheInstallEnds) {
    TM f("setup.exe /i");
    f.ExeDir = SetupFolderWithSampleArchive();
    AfterChecks(f, false);
    f.Btn1Click(f.Btn1);   // -> Pg5
    HWND h = f.Handle();
    for (int i = 0; i < 3; ++i) PostMessageA(h, WM_CLOSE, 0, 0);
    f.Btn1Click(f.Btn1);   // Install
    MSG left;
    EXPECT_FALSE(PeekMessageA(&left, h, WM_CLOSE, WM_CLOSE, PM_NOREMOVE))
        << "not processed during the copy";
    EXPECT_TRUE(IsWindow(h));
    ExpectRest(f, {7, "Pg7", true, "Close", false});
    EXPECT_TRUE(boxes.empty());
}

// Once copying has begun the buttons are hidden and the window refuses to
// close. Anything that escapes the copy step's work other than a numbered
// stop (here: the error box of code 5 itself fails) must still end the
// program, with its text shown, instead of leaving a window nobody can close.
TEST_F(Wizard, ExceptionInTheCopyStepIsShownAndEndsTheProgram) {
    TM f("setup.exe /i");
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    f.ExeDir = std::string(temp) + "wizard-noarchive-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(f.ExeDir.c_str(), nullptr);   // no archive in it: code 5
    AfterChecks(f, false);
    f.Btn1Click(f.Btn1);   // -> Pg5
    bool first = true;
    MessageBoxSeam = [&](HWND, const std::string& text, const std::string& caption, UINT flags) {
        if (first) {
            first = false;
            throw std::runtime_error("the error box could not be shown");
        }
        boxes.push_back({text, caption, flags});
        return IDOK;
    };
    try {
        f.Btn1Click(f.Btn1);   // Install
        FAIL() << "the program went on after the exception";
    } catch (const ProcessExit& e) {
        EXPECT_EQ(e.code, 0u);
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "the error box could not be shown");
    EXPECT_EQ(boxes[0].flags, UINT(MB_OK | MB_ICONERROR));
    EXPECT_TRUE(f.CanClose);
}

TEST_F(Wizard, EarlierVersionWithThreeNumbersOfAtLeastOneIsUpdated) {
    TM f("setup.exe /i");
    f.PrevVersion = "2.1.3";
    f.PrevMajor = 2, f.PrevMinor = 1, f.PrevBuild = 3;
    f.PrevInstalled = true;
    f.ExeDir = SetupFolderWithSampleArchive();
    AfterChecks(f, true);
    ExpectRest(f, {5, "Pg2", true, "Update", true});
    EXPECT_TRUE(boxes.empty());
    f.Btn1Click(f.Btn1);   // Update goes straight to copying
    ExpectRest(f, {7, "Pg7", true, "Close", false});
}

struct CleanCase {
    const char* version;
    int major, minor, build;
};

void PrintTo(const CleanCase& c, std::ostream* os) { *os << "\"" << c.version << "\""; }

class CleanInstallation : public Wizard, public ::testing::WithParamInterface<CleanCase> {};

TEST_P(CleanInstallation, AsksToUninstallFirstAndStops) {
    const CleanCase& c = GetParam();
    TM f("setup.exe /i");
    f.PrevVersion = c.version;
    f.PrevMajor = c.major, f.PrevMinor = c.minor, f.PrevBuild = c.build;
    f.PrevInstalled = true;
    AfterChecks(f, true);
    ExpectRest(f, {5, "Pg2", false, "", true});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, std::string("Previous version detected.\nThis version need clean "
                                         "installation.\nPlease uninstall version ") +
                                 c.version + " first.");
    EXPECT_EQ(boxes[0].flags, UINT(MB_OK | MB_ICONINFORMATION));
    // no way forward: a click (were the button reachable) would start copying,
    // but the button stays hidden
    EXPECT_FALSE(f.Btn1->Visible());
}

INSTANTIATE_TEST_SUITE_P(Versions, CleanInstallation,
                         ::testing::Values(CleanCase{"2.0.3", 2, 0, 3},
                                           CleanCase{"2.1.0", 2, 1, 0},
                                           CleanCase{"2.1", 2, 1, -1}),
                         [](const ::testing::TestParamInfo<CleanCase>& i) {
                             std::string n = i.param.version;
                             for (char& ch : n)
                                 if (ch == '.')
                                     ch = '_';
                             return "V" + n;
                         });

TEST_F(Wizard, CleanInstallationMessageFor203) {
    TM f("setup.exe /i");
    f.PrevVersion = "2.0.3";
    f.PrevMajor = 2, f.PrevMinor = 0, f.PrevBuild = 3;
    AfterChecks(f, true);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Previous version detected.\nThis version need clean installation.\n"
              "Please uninstall version 2.0.3 first.");
}

TEST_F(Wizard, AgreeWithoutArchiveShowsCheckPageThenEndsInCriticalError) {
    TM f("setup.exe /i");   // no qptinst.ilb beside the test program
    bool pageShown = false;
    MessageBoxSeam = [&](HWND, const std::string& text, const std::string&, UINT flags) {
        pageShown = f.ActivePage() == f.Pg1 && !f.Btn1->Visible();
        boxes.push_back({text, "", flags});
        return IDOK;
    };
    try {
        f.Btn1Click(f.Btn1);
        FAIL() << "the process exit was not asked for";
    } catch (const ProcessExit& e) {
        EXPECT_EQ(e.code, 0u);
    }
    EXPECT_TRUE(pageShown);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Critical Error :1");
}

// A fresh prefix has no uninstall entry: "Uninstall" shows the removal page
// and stops with code 30 before anything is removed and before the
// self-removal (the whole road runs end to end in UninstallE2eTest.cpp).
TEST_F(Wizard, UninstallShowsRemovalPageThenStopsWithoutEntry) {
    TM f("setup.exe /u");
    EXPECT_THROW(f.Btn1Click(f.Btn1), ProcessExit);
    EXPECT_EQ(f.Step, 11);
    EXPECT_EQ(f.ActivePage(), f.Pg11);
    EXPECT_TRUE(f.CanClose);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Critical Error :30");
}

TEST_F(Wizard, StepsWithoutWorkIgnoreClicks) {
    for (int step : {6, 11, 30, 1, 8}) {
        TM f("setup.exe");
        f.Step = step;
        ui::TControl* page = f.ActivePage();
        f.Btn1Click(f.Btn1);
        EXPECT_EQ(f.Step, step);
        EXPECT_EQ(f.ActivePage(), page);
        EXPECT_TRUE(IsWindow(f.Handle()));
    }
}

TEST_F(Wizard, RepairModeNeverShowsBtn1) {
    TM f("setup.exe");
    ExpectRest(f, {30, "Pg30", false, "", true});
    f.Btn1Click(f.Btn1);
    ExpectRest(f, {30, "Pg30", false, "", true});
}

// ---------------------------------------------------------------- closing

TEST_F(Wizard, FormCloseFollowsCanClose) {
    TM f("setup.exe /i");
    TCloseAction a = caHide;
    f.CanClose = true;
    f.FormClose(nullptr, a);
    EXPECT_EQ(a, caFree);
    f.CanClose = false;
    f.FormClose(nullptr, a);
    EXPECT_EQ(a, caNone);
}

TEST_F(Wizard, CloseRequestRefusedWhileCopyingThenHonoured) {
    TM f("setup.exe /i");
    HWND h = f.Handle();
    f.CanClose = false;
    SendMessageA(h, WM_CLOSE, 0, 0);   // the close box
    EXPECT_TRUE(IsWindow(h));
    f.Btn2Click(f.Btn2);
    EXPECT_TRUE(IsWindow(h));
    EXPECT_TRUE(boxes.empty());   // refused silently
    f.CanClose = true;
    f.Btn2Click(f.Btn2);
    EXPECT_FALSE(IsWindow(h));
}

// ---------------------------------------------------------------- fatal exit

TEST_F(Wizard, CriticalErrorShowsCodeAndExitsWithZero) {
    TM f("setup.exe /i");
    f.CanClose = false;
    bool canCloseAtBox = false;
    MessageBoxSeam = [&](HWND, const std::string& text, const std::string& caption, UINT flags) {
        canCloseAtBox = f.CanClose;
        boxes.push_back({text, caption, flags});
        return IDOK;
    };
    try {
        f.CriticalError(12);
        FAIL() << "CriticalError returned";
    } catch (const ProcessExit& e) {
        EXPECT_EQ(e.code, 0u);
    }
    EXPECT_TRUE(canCloseAtBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Critical Error :12");
    EXPECT_EQ(boxes[0].flags, UINT(MB_OK | MB_ICONERROR));
}

// ---------------------------------------------------------------- the form

TEST_F(Wizard, WindowIsFixedWhiteAndSized) {
    TM f("setup.exe /i");
    HWND h = f.Handle();
    EXPECT_EQ(WindowText(h), "Corvana II");
    RECT c;
    GetClientRect(h, &c);
    EXPECT_EQ(c.right, 565);
    EXPECT_EQ(c.bottom, 316);
    LONG style = GetWindowLongA(h, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    // centred on the desktop
    RECT w;
    GetWindowRect(h, &w);
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_NEAR((w.left + w.right) / 2, sw / 2, 1);
    EXPECT_NEAR((w.top + w.bottom) / 2, sh / 2, 1);
}

TEST_F(Wizard, EveryControlIsBoundAndCarriesItsId) {
    TM f("setup.exe /i");
    size_t n = 0;
    const ui::ControlDesc* rows = wizard::FormDescription(n);
    for (size_t i = 1; i < n; ++i) {
        SCOPED_TRACE(rows[i].name);
        ui::TControl* c = f.Form->Find(rows[i].name);
        ASSERT_NE(c, nullptr);
        ASSERT_NE(c->Handle(), nullptr);
        int id = ui::ControlIdByName(rows[i].name);
        EXPECT_NE(id, 0);
        EXPECT_EQ(GetDlgCtrlID(c->Handle()), id);
        char name[64] = {};
        ATOM a = (ATOM)(UINT_PTR)GetPropA(c->Handle(), "DesignName");
        GlobalGetAtomNameA(a, name, sizeof name);
        EXPECT_STREQ(name, rows[i].name);
    }
    // the pointers of the form, a sample of each kind
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{
             f.LMDPanelFill2, f.Label1, f.Shape2, f.Image1, f.PL, f.LMDPanelFill1, f.Shape1,
             f.LMDSpeedButton5, f.Btn2, f.Btn1, f.Pg30, f.LMDMemo1, f.Version, f.Label6,
             f.Label24, f.Sys, f.Pg4Panel, f.D1, f.D2, f.D3, f.Info1, f.Info2, f.P, f.P2,
             f.P2Info, f.P2Info2, f.R, f.RL, f.RInfo, f.RList, f.LMDSpeedButton9, f.Label26})
        EXPECT_NE(c, nullptr);
    // IDs are unique
    for (const auto& a : ui::kControlIds)
        for (const auto& b : ui::kControlIds)
            if (&a != &b) {
                EXPECT_NE(a.id, b.id) << a.name << " " << b.name;
            }
}

// Every control's name is a global atom while its window lives (the
// end-to-end tests read it from another process); a destroyed form gives
// every one back, so nothing of it outlives the program.
TEST_F(Wizard, DestroyedFormGivesBackEveryNameAtomAndProperty) {
    size_t n = 0;
    const ui::ControlDesc* rows = wizard::FormDescription(n);
    std::vector<HWND> windows;
    {
        TM f("setup.exe /i");
        for (size_t i = 0; i < n; ++i) {
            SCOPED_TRACE(rows[i].name);
            ui::TControl* c = f.Form->Find(rows[i].name);
            ASSERT_NE(c, nullptr);
            ASSERT_NE(GlobalFindAtomA(rows[i].name), 0) << "no atom while the form lives";
            windows.push_back(c->Handle());
        }
    }
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(GlobalFindAtomA(rows[i].name), 0) << "atom left after the form went";
        EXPECT_FALSE(IsWindow(windows[i]));
    }
}

TEST_F(Wizard, ControlsShowTheirTexts) {
    TM f("setup.exe /i");
    EXPECT_EQ(WindowText(f.Label1->Handle()), "The Corvana II Setup Wizard.");
    EXPECT_EQ(WindowText(f.LMDSpeedButton5->Handle()), "Home www");
    EXPECT_EQ(WindowText(f.Btn2->Handle()), "Cancel / Exit");
    EXPECT_EQ(WindowText(f.Label8->Handle()), "Requried system properties");
    EXPECT_FALSE(f.Label24->Visible());
    EXPECT_FALSE(f.P2->Visible());
    EXPECT_EQ(f.P2->Max(), 200);
    EXPECT_TRUE(f.P2->ShowCaption);
    EXPECT_EQ(f.P2->Caption(), "---");
    // the licence agreement, a resource, with CRLF line breaks
    int len = GetWindowTextLengthA(f.LMDMemo1->Handle());
    EXPECT_GT(len, 1000);
    std::string licence(len + 1, '\0');
    GetWindowTextA(f.LMDMemo1->Handle(), &licence[0], len + 1);
    EXPECT_NE(licence.find("Corvana II"), std::string::npos);
    EXPECT_NE(licence.find("\r\n"), std::string::npos);
    EXPECT_EQ(licence.find("\n\n"), std::string::npos);
    LONG memoStyle = GetWindowLongA(f.LMDMemo1->Handle(), GWL_STYLE);
    EXPECT_TRUE(memoStyle & ES_READONLY);
    EXPECT_TRUE(memoStyle & ES_MULTILINE);
    EXPECT_TRUE(memoStyle & WS_VSCROLL);
}

TEST_F(Wizard, SysListHasItsEightRowsReadableAsListBoxText) {
    TM f("setup.exe /i");
    const char* rows[] = {"screen width", "screen height", "screen colors", "Windows system",
                          "Memory", "directX version", "IE version",
                          "Codecs pack;K-Lite Codec Pack"};
    HWND lb = f.Sys->Handle();
    ASSERT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 8);
    for (int i = 0; i < 8; ++i) {
        char buf[256] = {};
        SendMessageA(lb, LB_GETTEXT, i, (LPARAM)buf);
        EXPECT_STREQ(buf, rows[i]);
        EXPECT_EQ(f.Sys->Row(i), rows[i]);
    }
    EXPECT_EQ(f.Sys->Cell(7, 1), "K-Lite Codec Pack");
    EXPECT_EQ(f.Sys->Cell(7, 2), "");
    f.Sys->SetCell(0, 2, "OK");
    char buf[256] = {};
    SendMessageA(lb, LB_GETTEXT, 0, (LPARAM)buf);
    EXPECT_STREQ(buf, "screen width;;OK");
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMHEIGHT, 0, 0), 16);
    LONG style = GetWindowLongA(lb, GWL_STYLE);
    EXPECT_TRUE(style & LBS_HASSTRINGS);
    EXPECT_TRUE(style & LBS_OWNERDRAWFIXED);
    // header sections of Sys; none for RL and RList
    HWND header = f.Sys->HeaderHandle();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(GetDlgCtrlID(header), ui::ControlIdByName("Sys") + ui::kHeaderIdOffset);
    EXPECT_EQ(SendMessageA(header, 0x1200 /* HDM_GETITEMCOUNT */, 0, 0), 3);
    EXPECT_EQ(f.RL->HeaderHandle(), nullptr);
    EXPECT_EQ(f.RList->HeaderHandle(), nullptr);
    EXPECT_EQ(f.RList->Delimiter, '|');
    f.RList->AddRow("Registering lame.ax|OK");
    EXPECT_EQ(f.RList->Cell(0, 1), "OK");
}

} // namespace

namespace {

// An exception out of an event handler must not unwind through the system's
// DispatchMessage: the window procedure keeps it, and the message loop
// throws it again once DispatchMessage has returned.
TEST_F(Wizard, HandlerExceptionReachesTheMessageLoopNotTheSystem) {
    TM f("setup.exe /i");
    auto& btn = dynamic_cast<ui::TFlatButton&>(*f.LMDSpeedButton5);
    btn.OnClick = [] { throw 42; };
    f.Form->Show();   // a click counts only on a visible button
    PostMessageA(f.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(btn.Handle()), BN_CLICKED),
                 (LPARAM)btn.Handle());
    PostQuitMessage(0);   // ends the loop if the exception never comes
    bool caught = false;
    try {
        ui::RunMessageLoop(f.Form.get());
    } catch (int v) {
        caught = v == 42;
    }
    EXPECT_TRUE(caught) << "the handler's exception did not come out of the message loop";
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    // and nothing is left kept for the next message
    EXPECT_NO_THROW(sys::RethrowKeptException());
}

} // namespace
