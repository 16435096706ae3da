// The real setup.exe, started from a fresh folder in the test's own Wine
// prefix and driven like a user: run modes, the first page of each, closing,
// and the fatal stops of the header check (no archive, a damaged one).
#include <gtest/gtest.h>

#include "SetupDriver.h"

using namespace e2e;

namespace {

// Each test copies this build-time setup.exe into its own fresh folder through SetupRun.
std::string SetupExe() { return WinePath(E2E_SETUP_EXE); }

// Width x height of a window, "none" when there is no window.
std::string SizeOf(HWND h) {
    RECT r;
    // GetWindowRect fails on a dead handle, so a null window and a destroyed one both give "none";
    // e.g. left 10 and right 510 give a width of 500.
    if (!h || !GetWindowRect(h, &r)) return "none";
    return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

bool HasArea(HWND h) {
    RECT r;
    // Used beside Shown, so a visible control with zero width or zero height still fails.
    return h && GetWindowRect(h, &r) && r.right > r.left && r.bottom > r.top;
}

std::string Join(const std::vector<std::string>& v) {
    std::string s;
    // Joins with ", " and adds no trailing separator: {"Pg0","Pg2"} gives "Pg0, Pg2". Comparing
    // the result with "Pg0" therefore also fails when two pages show at once.
    for (const std::string& x : v) s += (s.empty() ? "" : ", ") + x;
    return s;
}

// Waits for the end of setup.exe and checks its exit code is 0.
void ExpectEndsWithZero(SetupRun& run, const char* what) {
    // Starts non-zero so the code check cannot pass unless WaitExit actually wrote an exit code.
    DWORD code = 1;
    // An ASSERT in this void helper returns only from the helper itself; the caller's later checks
    // still run.
    ASSERT_TRUE(run.Proc().WaitExit(kExitTimeoutMs, &code))
        << "setup.exe still runs " << kExitTimeoutMs << " ms after " << what;
    EXPECT_EQ(code, 0u) << "exit code after " << what;
}

// ---------------------------------------------------------------- no window

class UnknownParameter : public ::testing::TestWithParam<const char*> {};

// Each parameter is a single argument that is not taken as a mode; setup.exe must then end with
// code 0, and WatchWindows must see no window before it does.
TEST_P(UnknownParameter, EndsWithZeroAndNeverShowsAWindow) {
    SetupRun run(SetupExe());
    ASSERT_TRUE(run.Ready()) << run.Error();
    ASSERT_TRUE(run.Start(GetParam())) << run.Error();
    std::vector<std::string> seen = WatchWindows(run.Proc(), kExitTimeoutMs);
    EXPECT_TRUE(seen.empty()) << "windows shown: " << Join(seen);
    ExpectEndsWithZero(run, "an unknown parameter");
}

// "\"/u \"" is one quoted argument with a trailing space, which is not the bare /u that opens the
// uninstall page.
INSTANTIATE_TEST_SUITE_P(SetupE2E, UnknownParameter,
                         ::testing::Values("/x", "-i", "/ix", "-u", "\"/u \""));

// ---------------------------------------------------------------- start pages

TEST(SetupE2E, InstallModeShowsLicencePageWithAgree) {
    // Without extra files only setup.exe is copied, which is enough for the first page.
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

    // The memo is checked by class and style bits as well as text: it must be a read-only EDIT
    // control with a vertical scroll bar.
    HWND memo = run.Control("LMDMemo1");
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(IsShown(memo));
    EXPECT_EQ(ClassOf(memo), "Edit") << "the licence memo is an EDIT control";
    EXPECT_TRUE(GetWindowLongW(memo, GWL_STYLE) & ES_READONLY) << "the memo must be read-only";
    EXPECT_TRUE(GetWindowLongW(memo, GWL_STYLE) & WS_VSCROLL) << "the memo needs a scroll bar";
    std::string licence = TextOf(memo);
    // Requiring more than 500 characters and the product's name keeps an empty or placeholder
    // licence from passing.
    EXPECT_GT(licence.size(), 500u) << "licence text: " << licence;
    EXPECT_NE(licence.find("Corvana II"), std::string::npos) << "licence text: " << licence;
}

// An upper-case /I must open the same licence page as /i.
TEST(SetupE2E, InstallModeIgnoresCaseOfTheSwitch) {
    SetupRun run(SetupExe());
    ASSERT_TRUE(run.StartAndWaitWindow("/I")) << run.Error();
    EXPECT_EQ(Join(run.VisiblePages()), "Pg0");
    EXPECT_EQ(run.Text("Btn1"), "Agree");
}

TEST(SetupE2E, UninstallModeShowsUninstallPage) {
    SetupRun run(SetupExe());
    // The switch is quoted and in upper case, yet Pg10 must still be the only page shown.
    ASSERT_TRUE(run.StartAndWaitWindow("\"/U\"")) << run.Error();
    EXPECT_EQ(Join(run.VisiblePages()), "Pg10");
    EXPECT_TRUE(run.Shown("Btn1"));
    EXPECT_EQ(run.Text("Btn1"), "Uninstall");
    EXPECT_TRUE(run.Shown("Btn2"));
    EXPECT_EQ(run.Text("Label5"), "Uninstall the Corvana II");
}

// The quoted empty parameter after "/u" ends the count at one: uninstall.
TEST(SetupE2E, UninstallSwitchFollowedByEmptyParameterStillUninstalls) {
    SetupRun run(SetupExe());
    ASSERT_TRUE(run.StartAndWaitWindow("/u \"\"")) << run.Error();
    EXPECT_EQ(Join(run.VisiblePages()), "Pg10");
    EXPECT_EQ(run.Text("Btn1"), "Uninstall");
}

// No parameter, or two or more, is the repair mode.
class RepairMode : public ::testing::TestWithParam<const char*> {};

TEST_P(RepairMode, ShowsRepairPageWithoutBtn1) {
    SetupRun run(SetupExe());
    ASSERT_TRUE(run.StartAndWaitWindow(GetParam())) << run.Error();
    EXPECT_EQ(Join(run.VisiblePages()), "Pg30");
    // Btn1 exists on the repair page but stays hidden, so the Agree path cannot be reached from
    // here.
    HWND btn1 = run.Control("Btn1");
    ASSERT_NE(btn1, nullptr);
    EXPECT_FALSE(IsShown(btn1));
    // Click returns false for a control that is not visible and enabled, so this checks that the
    // hidden button takes no click.
    EXPECT_FALSE(Click(btn1)) << "a hidden Btn1 must not take a click";
    EXPECT_TRUE(run.Shown("Btn2"));
    HWND repair = run.Control("LMDSpeedButton9");
    ASSERT_NE(repair, nullptr);
    EXPECT_TRUE(IsShown(repair));
    EXPECT_EQ(TextOf(repair), "Repair!");
    // The caption and the designer name LMDSpeedButton9 must lead to the same handle.
    EXPECT_EQ(FindByText(run.Window(), "Repair!"), repair);
    EXPECT_EQ(run.Text("Label27"), "Repair the Corvana II");
}

// Gives readable test names in the order of the Values list below; a fifth value would index past
// this array, so it needs a fifth name here.
std::string RepairArgsName(const ::testing::TestParamInfo<const char*>& i) {
    static const char* const names[] = {"NoParameter", "UAndMore", "TwoParameters",
                                        "EmptyQuoted"};
    return names[i.index];
}

// A quoted empty parameter ends the parameter count: alone it leaves none.
INSTANTIATE_TEST_SUITE_P(SetupE2E, RepairMode, ::testing::Values("", "/u x", "/i /i", "\"\""),
                         RepairArgsName);

// ---------------------------------------------------------------- closing

enum class CloseWay { CloseBox, CancelExit };
// One closing case: the start argument, and whether the close box or Btn2 ends the wizard.
struct CloseCase {
    const char* args;
    CloseWay way;
};

// Lets gtest print a failing case, e.g. as "/i" close box.
void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << "\"" << c.args << "\" " << (c.way == CloseWay::CloseBox ? "close box" : "Btn2");
}

class Closing : public ::testing::TestWithParam<CloseCase> {};

// Every way of closing must end setup.exe with code 0, and no message box may be left behind.
TEST_P(Closing, EndsTheProgramWithZero) {
    SetupRun run(SetupExe());
    ASSERT_TRUE(run.StartAndWaitWindow(GetParam().args)) << run.Error();
    if (GetParam().way == CloseWay::CloseBox) {
        ASSERT_TRUE(PressCloseBox(run.Window()));
    } else {
        HWND btn2 = run.Control("Btn2");
        ASSERT_NE(btn2, nullptr);
        // Btn2 must carry the Cancel / Exit caption in every mode tried here, including uninstall.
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
                             // The name is derived from the argument: an empty argument gives
                             // Repair, a second character 'i' gives Install, anything else
                             // Uninstall. For example, {"/u", CancelExit} becomes
                             // UninstallCancelExit.
                             std::string mode = i.param.args[0] == 0 ? "Repair"
                                                : i.param.args[1] == 'i' ? "Install"
                                                                         : "Uninstall";
                             return mode + (i.param.way == CloseWay::CloseBox ? "CloseBox"
                                                                              : "CancelExit");
                         });

// ---------------------------------------------------------------- fatal stop

// What lies beside setup.exe as qptinst.ilb, and the code of the stop.
struct ArchiveCase {
    const char* name;
    // false means no qptinst.ilb is written at all, which is not the same as an empty file.
    bool present;
    std::string bytes;
    // The number expected after "Critical Error :" in both the box and the log.
    int code;
};

void PrintTo(const ArchiveCase& c, std::ostream* os) { *os << c.name; }

// Twelve bytes in all; the explicit '\0' puts a zero byte into the string, where a string literal
// would simply end.
std::string Signature() { return std::string("QPT2INSTALL", 11) + '\0'; }

class BadArchive : public ::testing::TestWithParam<ArchiveCase> {};

// A bad or missing archive is noticed only after Agree. The licence page opens normally, then a
// critical error box appears, and OK on it must still end setup.exe with code 0.
TEST_P(BadArchive, AgreeStopsWithCriticalErrorAndExitCodeZero) {
    const ArchiveCase& c = GetParam();
    SetupRun run(SetupExe());
    ASSERT_TRUE(run.Ready()) << run.Error();
    const std::string archive = run.Folder() + "qptinst.ilb";
    // CREATE_NEW fails if the folder already holds qptinst.ilb, so this relies on the constructor
    // having copied only setup.exe.
    if (c.present) {
        HANDLE f = CreateFileW(Widen(archive).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        DWORD wrote = 0;
        // For the Empty case zero bytes are written, which leaves a zero-length file; the check on
        // wrote catches short writes.
        WriteFile(f, c.bytes.data(), (DWORD)c.bytes.size(), &wrote, nullptr);
        CloseHandle(f);
        ASSERT_EQ(wrote, c.bytes.size());
    }
    // Confirms before the start that the Missing case really has no archive and that every other
    // case has one.
    ASSERT_EQ(FileExists(archive), c.present);
    ASSERT_TRUE(run.StartAndWaitWindow("/i")) << run.Error();
    ASSERT_TRUE(Click(run.Control("Btn1"))) << "Agree is not clickable";
    HWND box = WaitMessageBox(run.Proc().Pid(), kBoxTimeoutMs);
    ASSERT_NE(box, nullptr) << "no error box after Agree; pages: " << Join(run.VisiblePages());
    EXPECT_EQ(MessageBoxText(box), "Critical Error :" + std::to_string(c.code));
    // The box is modal, so setup.exe must keep running until OK is pressed.
    EXPECT_TRUE(run.Proc().Running()) << "the program must wait for OK";
    ASSERT_TRUE(PressDialogButton(box, "OK"));
    ExpectEndsWithZero(run, "OK on the error box");
    // the run's log says what happened
    std::string log = RunLogText();
    // The log names the mode and the start folder, which is the fresh run.Folder() with its
    // trailing backslash.
    EXPECT_NE(log.find("setup.exe in install mode, from " + run.Folder()), std::string::npos)
        << log;
    EXPECT_NE(log.find("Critical Error :" + std::to_string(c.code)), std::string::npos) << log;
}

// Expected codes: no file gives 1, and an empty file or one shorter than the signature gives 2.
// Twelve bytes that are not the signature give 3, whether the last letter is wrong or a letter
// stands where the zero should be. A full signature in only 30 bytes gives 4.
INSTANTIATE_TEST_SUITE_P(
    SetupE2E, BadArchive,
    ::testing::Values(ArchiveCase{"Missing", false, "", 1},
                      ArchiveCase{"Empty", true, "", 2},
                      ArchiveCase{"ShortSignature", true, "QPT2I", 2},
                      ArchiveCase{"OtherSignature", true,
                                  std::string("QPT2INSTALX", 11) + '\0' + std::string(24, 'x'), 3},
                      ArchiveCase{"SignatureWithoutZero", true,
                                  std::string("QPT2INSTALLL") + std::string(24, 'x'), 3},
                      ArchiveCase{"ShortHeader30Bytes", true, Signature() + std::string(18, 'x'),
                                  4}),
    [](const ::testing::TestParamInfo<ArchiveCase>& i) { return std::string(i.param.name); });

#ifdef E2E_DIST_DIR
// With the sample archive beside it, Agree runs the header check, the
// requirements check and the search for an earlier installation, and shows
// Pg2 with the archive's version and date and the eight requirement rows.
TEST(SetupE2E, AgreeWithSampleArchiveShowsPg2WithVersionAndDate) {
    // setup.exe, UnzDll.dll and qptinst.ilb are copied together so that the archive lies beside
    // setup.exe.
    const std::string dist = WinePath(E2E_DIST_DIR) + "\\";
    SetupRun run(dist + "setup.exe", {dist + "UnzDll.dll", dist + "qptinst.ilb"});
    ASSERT_TRUE(run.Ready()) << run.Error();
    ASSERT_TRUE(run.StartAndWaitWindow("/i")) << run.Error();
    ASSERT_TRUE(Click(run.Control("Btn1")));
    // Waits for both Pg2 and Btn1; on a timeout the message gives the pages and the box count,
    // which tells a stop apart from a slow run.
    ASSERT_TRUE(WaitUntil([&] { return run.Shown("Pg2") && run.Shown("Btn1"); }, kWindowTimeoutMs))
        << "no Pg2 with Btn1 after Agree; pages: " << Join(run.VisiblePages())
        << "; message boxes: " << MessageBoxes(run.Proc().Pid()).size();
    EXPECT_EQ(Join(run.VisiblePages()), "Pg2");
    EXPECT_EQ(run.Text("Btn1"), "Next");
    for (const char* name : {"Version", "Label6"}) {
        EXPECT_TRUE(run.Shown(name)) << name;
        EXPECT_TRUE(HasArea(run.Control(name))) << name << " has no area: " << SizeOf(run.Control(name));
    }
    EXPECT_EQ(run.Text("Version"), E2E_SAMPLE_VERSION);
    EXPECT_EQ(run.Text("Label6"), E2E_SAMPLE_DATE);
    // Label24 must stay hidden in a fresh prefix that holds no earlier installation.
    EXPECT_FALSE(run.Shown("Label24")) << "no earlier installation in a fresh prefix";

    // The item name is the part of each row before its first ';', e.g. "IE version;unknown" gives
    // "IE version". The eight names must come in this order.
    std::vector<std::string> rows = ListRows(run.Control("Sys"));
    const char* const items[] = {"screen width",   "screen height", "screen colors",
                                 "Windows system", "Memory",        "directX version",
                                 "IE version",     "Codecs pack"};
    ASSERT_EQ(rows.size(), 8u);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].substr(0, rows[i].find(';')), items[i]) << "row " << i << ": " << rows[i];
    EXPECT_TRUE(MessageBoxes(run.Proc().Pid()).empty());
}

// The install road up to the summary page, in a fresh prefix where the
// requirements check finds problems (Wine reports no IE version) and no
// codec pack: Pg2 -> Pg3 -> Pg4 with the download frame -> Pg5 "Install",
// the frame gone once Pg5 shows.
TEST(SetupE2E, NextLeadsThroughWarningAndDownloadToSummary) {
    const std::string dist = WinePath(E2E_DIST_DIR) + "\\";
    SetupRun run(dist + "setup.exe", {dist + "UnzDll.dll", dist + "qptinst.ilb"});
    ASSERT_TRUE(run.Ready()) << run.Error();
    ASSERT_TRUE(run.StartAndWaitWindow("/i")) << run.Error();

    // Clicks Btn1 and waits for `page` with Btn1 showing `caption`.
    auto next = [&](const std::string& page, const std::string& caption) {
        // The handle is taken once and reused after each page change, so Btn1 is expected to be
        // the same control on every page.
        HWND btn1 = run.Control("Btn1");
        // Records the page and caption before the click, e.g. Pg2 "Next", for the failure
        // messages.
        std::string from = Join(run.VisiblePages()) + " \"" + TextOf(btn1) + "\"";
        if (!Click(btn1)) return "Btn1 not clickable on " + from;
        // The wait ends early on any message box, so an error is reported with its text rather
        // than as a bare timeout.
        bool ok = WaitUntil(
            [&] {
                return !MessageBoxes(run.Proc().Pid()).empty() ||
                       (Join(run.VisiblePages()) == page && IsShown(btn1) &&
                        TextOf(btn1) == caption);
            },
            kWindowTimeoutMs);
        std::vector<HWND> boxes = MessageBoxes(run.Proc().Pid());
        if (!boxes.empty()) return "message box after " + from + ": " + MessageBoxText(boxes[0]);
        // Success is an empty string, so ASSERT_EQ(next(...), "") prints the reason whenever a
        // step fails.
        if (!ok)
            return "after " + from + ": pages " + Join(run.VisiblePages()) + ", Btn1 " +
                   (IsShown(btn1) ? "\"" + TextOf(btn1) + "\"" : "hidden");
        return std::string();
    };

    ASSERT_EQ(next("Pg2", "Next"), "");
    // Row 6 is the IE version row, and it must start with "IE version;unknown"; the road through
    // the warning page Pg3 depends on this problem.
    ASSERT_EQ(ListRows(run.Control("Sys")).at(6).find("IE version;unknown"), 0u)
        << "this road needs the requirement problem of the Wine prefix";
    ASSERT_EQ(next("Pg3", "Next"), "");
    // Only the first 38 characters, exactly that sentence, are compared, so any text after it may
    // differ.
    EXPECT_EQ(run.Text("Label10").substr(0, 38), "Installer detect some system problems.");
    ASSERT_EQ(next("Pg4", "Next"), "");
    HWND frame = run.Control("DownloadFrame");
    ASSERT_NE(frame, nullptr) << "no download frame on Pg4";
    EXPECT_TRUE(IsShown(frame));
    EXPECT_EQ(run.Text("Title"), "Optional download 'K-Lite codec pack'");
    EXPECT_TRUE(run.Shown("Btn2"));
    ASSERT_EQ(next("Pg5", "Install"), "");
    // Control drops a cached handle that is no longer a live child, so nullptr here means the
    // frame is gone from the window tree, not just hidden.
    EXPECT_EQ(run.Control("DownloadFrame"), nullptr) << "the download frame outlived Pg4";
    EXPECT_EQ(run.Text("Label11"), "Setup is ready for installation.");
    EXPECT_TRUE(run.Shown("Btn2"));

    // Cancel / Exit on the summary page must still end setup.exe with code 0.
    ASSERT_TRUE(Click(run.Control("Btn2")));
    ExpectEndsWithZero(run, "Cancel / Exit on Pg5");
}
#endif

} // namespace
