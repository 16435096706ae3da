// The real setup.exe, started from a fresh folder in the test's own Wine
// prefix and driven like a user: run modes, the first page of each, closing,
// and the fatal stop when the archive is missing.
#include <gtest/gtest.h>

#include "SetupDriver.h"

using namespace e2e;

namespace {

std::string SetupExe() { return WinePath(E2E_SETUP_EXE); }

std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : ", ") + x;
    return s;
}

// Waits for the end of setup.exe and checks its exit code is 0.
void ExpectEndsWithZero(SetupRun& run, const char* what) {
    DWORD code = 1;
    ASSERT_TRUE(run.Proc().WaitExit(kExitTimeoutMs, &code))
        << "setup.exe still runs " << kExitTimeoutMs << " ms after " << what;
    EXPECT_EQ(code, 0u) << "exit code after " << what;
}

// ---------------------------------------------------------------- no window

class UnknownParameter : public ::testing::TestWithParam<const char*> {};

TEST_P(UnknownParameter, EndsWithZeroAndNeverShowsAWindow) {
    SetupRun run(SetupExe());
    ASSERT_TRUE(run.Ready()) << run.Error();
    ASSERT_TRUE(run.Start(GetParam())) << run.Error();
    std::vector<std::string> seen = WatchWindows(run.Proc(), kExitTimeoutMs);
    EXPECT_TRUE(seen.empty()) << "windows shown: " << Join(seen);
    ExpectEndsWithZero(run, "an unknown parameter");
}

INSTANTIATE_TEST_SUITE_P(SetupE2E, UnknownParameter,
                         ::testing::Values("/x", "-i", "/ix", "-u", "\"/u \""));

// ---------------------------------------------------------------- start pages

TEST(SetupE2E, InstallModeShowsLicencePageWithAgree) {
    SetupRun run(SetupExe());
    ASSERT_TRUE(run.StartAndWaitWindow("/i")) << run.Error();
    EXPECT_EQ(Join(run.VisiblePages()), "Pg0");
    EXPECT_TRUE(run.Shown("Btn1"));
    EXPECT_EQ(run.Text("Btn1"), "Agree");
    EXPECT_TRUE(run.Shown("Btn2"));
    EXPECT_EQ(run.Text("Btn2"), "Cancel / Exit");
    EXPECT_EQ(run.Text("LMDSpeedButton5"), "Home www");
    EXPECT_EQ(run.Text("Label1"), "The Corvana II Setup Wizard.");
    EXPECT_EQ(run.Text("Label2"), "License agreement");

    HWND memo = run.Control("LMDMemo1");
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(IsShown(memo));
    EXPECT_EQ(ClassOf(memo), "Edit") << "the licence memo is an EDIT control";
    EXPECT_TRUE(GetWindowLongW(memo, GWL_STYLE) & ES_READONLY) << "the memo must be read-only";
    EXPECT_TRUE(GetWindowLongW(memo, GWL_STYLE) & WS_VSCROLL) << "the memo needs a scroll bar";
    std::string licence = TextOf(memo);
    EXPECT_GT(licence.size(), 500u) << "licence text: " << licence;
    EXPECT_NE(licence.find("Corvana II"), std::string::npos) << "licence text: " << licence;
}

TEST(SetupE2E, InstallModeIgnoresCaseOfTheSwitch) {
    SetupRun run(SetupExe());
    ASSERT_TRUE(run.StartAndWaitWindow("/I")) << run.Error();
    EXPECT_EQ(Join(run.VisiblePages()), "Pg0");
    EXPECT_EQ(run.Text("Btn1"), "Agree");
}

TEST(SetupE2E, UninstallModeShowsUninstallPage) {
    SetupRun run(SetupExe());
    ASSERT_TRUE(run.StartAndWaitWindow("\"/U\"")) << run.Error();
    EXPECT_EQ(Join(run.VisiblePages()), "Pg10");
    EXPECT_TRUE(run.Shown("Btn1"));
    EXPECT_EQ(run.Text("Btn1"), "Uninstall");
    EXPECT_TRUE(run.Shown("Btn2"));
    EXPECT_EQ(run.Text("Label5"), "Uninstall the Corvana II");
}

// No parameter, or two or more, is the repair mode.
class RepairMode : public ::testing::TestWithParam<const char*> {};

TEST_P(RepairMode, ShowsRepairPageWithoutBtn1) {
    SetupRun run(SetupExe());
    ASSERT_TRUE(run.StartAndWaitWindow(GetParam())) << run.Error();
    EXPECT_EQ(Join(run.VisiblePages()), "Pg30");
    HWND btn1 = run.Control("Btn1");
    ASSERT_NE(btn1, nullptr);
    EXPECT_FALSE(IsShown(btn1));
    EXPECT_FALSE(Click(btn1)) << "a hidden Btn1 must not take a click";
    EXPECT_TRUE(run.Shown("Btn2"));
    HWND repair = run.Control("LMDSpeedButton9");
    ASSERT_NE(repair, nullptr);
    EXPECT_TRUE(IsShown(repair));
    EXPECT_EQ(TextOf(repair), "Repair!");
    EXPECT_EQ(FindByText(run.Window(), "Repair!"), repair);
    EXPECT_EQ(run.Text("Label27"), "Repair the Corvana II");
}

INSTANTIATE_TEST_SUITE_P(SetupE2E, RepairMode, ::testing::Values("", "/u x", "/i /i"));

// ---------------------------------------------------------------- closing

enum class CloseWay { CloseBox, CancelExit };
struct CloseCase {
    const char* args;
    CloseWay way;
};

class Closing : public ::testing::TestWithParam<CloseCase> {};

TEST_P(Closing, EndsTheProgramWithZero) {
    SetupRun run(SetupExe());
    ASSERT_TRUE(run.StartAndWaitWindow(GetParam().args)) << run.Error();
    if (GetParam().way == CloseWay::CloseBox) {
        ASSERT_TRUE(PressCloseBox(run.Window()));
    } else {
        HWND btn2 = run.Control("Btn2");
        ASSERT_NE(btn2, nullptr);
        ASSERT_EQ(TextOf(btn2), "Cancel / Exit");
        ASSERT_TRUE(Click(btn2)) << "Btn2 is not visible and enabled";
    }
    ExpectEndsWithZero(run, "the close request");
    EXPECT_TRUE(MessageBoxes(run.Proc().Pid()).empty());
}

INSTANTIATE_TEST_SUITE_P(SetupE2E, Closing,
                         ::testing::Values(CloseCase{"/i", CloseWay::CloseBox},
                                           CloseCase{"/i", CloseWay::CancelExit},
                                           CloseCase{"/u", CloseWay::CancelExit},
                                           CloseCase{"", CloseWay::CloseBox},
                                           CloseCase{"", CloseWay::CancelExit}),
                         [](const ::testing::TestParamInfo<CloseCase>& i) {
                             std::string mode = i.param.args[0] == 0 ? "Repair"
                                                : i.param.args[1] == 'i' ? "Install"
                                                                         : "Uninstall";
                             return mode + (i.param.way == CloseWay::CloseBox ? "CloseBox"
                                                                              : "CancelExit");
                         });

// ---------------------------------------------------------------- fatal stop

TEST(SetupE2E, AgreeWithoutArchiveStopsWithCriticalError1) {
    SetupRun run(SetupExe());
    ASSERT_TRUE(run.StartAndWaitWindow("/i")) << run.Error();
    ASSERT_FALSE(FileExists(run.Folder() + "qptinst.ilb"));
    ASSERT_TRUE(Click(run.Control("Btn1"))) << "Agree is not clickable";
    HWND box = WaitMessageBox(run.Proc().Pid(), kBoxTimeoutMs);
    ASSERT_NE(box, nullptr) << "no error box after Agree; pages: " << Join(run.VisiblePages());
    EXPECT_EQ(MessageBoxText(box), "Critical Error :1");
    EXPECT_TRUE(run.Proc().Running()) << "the program must wait for OK";
    ASSERT_TRUE(PressDialogButton(box, "OK"));
    ExpectEndsWithZero(run, "OK on the error box");
}

} // namespace
