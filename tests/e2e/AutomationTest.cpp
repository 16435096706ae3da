// The automation helper against a small window program of ours whose every
// control and answer is known.
#include <gtest/gtest.h>

#include "E2eSupport.h"

using namespace e2e;

namespace {

class AutomationTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = FreshFolder("auto");
        ASSERT_FALSE(folder_.empty()) << "no test folder under C:\\e2e";
        std::string err;
        ASSERT_TRUE(CopyInto({WinePath(E2E_FIXTURE_APP)}, folder_, &err)) << err;
        exe_ = folder_ + BaseName(WinePath(E2E_FIXTURE_APP));
    }
    // Starts the fixture with args and waits for its window.
    HWND StartWithWindow(const std::string& args = std::string()) {
        if (!app_.Start(exe_, args)) {
            ADD_FAILURE() << app_.Error();
            return nullptr;
        }
        HWND w = FindTopWindow(app_.Pid(), "E2E Fixture", kWindowTimeoutMs);
        if (!w) ADD_FAILURE() << "no window \"E2E Fixture\" within " << kWindowTimeoutMs << " ms";
        return w;
    }
    std::string folder_, exe_;
    Process app_;
};

TEST_F(AutomationTest, ProgramWithoutWindowEndsWithItsExitCode) {
    ASSERT_TRUE(app_.Start(exe_, "/quit")) << app_.Error();
    DWORD code = 0;
    ASSERT_TRUE(app_.WaitExit(kExitTimeoutMs, &code)) << "the program did not end";
    EXPECT_EQ(code, 3u);
    EXPECT_TRUE(TopWindows(app_.Pid()).empty());
}

TEST_F(AutomationTest, WatchWindowsSeesWhatTheProgramShows) {
    ASSERT_TRUE(app_.Start(exe_, "/quit")) << app_.Error();
    EXPECT_TRUE(WatchWindows(app_, kExitTimeoutMs).empty());

    Process shown;
    ASSERT_TRUE(shown.Start(exe_, "")) << shown.Error();
    std::vector<std::string> seen = WatchWindows(shown, 3000);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "E2EFixture \"E2E Fixture\"");
    EXPECT_TRUE(shown.Running());
}

TEST_F(AutomationTest, FindsWindowAndReadsControls) {
    HWND w = StartWithWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(TextOf(w), "E2E Fixture");

    HWND press = FindByText(w, "Press", "Button");
    ASSERT_NE(press, nullptr);
    EXPECT_TRUE(IsShown(press));
    EXPECT_EQ(ControlId(press), 101);
    EXPECT_EQ(FindByText(w, "Press", "Static"), nullptr) << "class filter ignored";

    HWND hidden = FindById(w, 102);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(TextOf(hidden), "Hidden");
    EXPECT_FALSE(IsShown(hidden));
    EXPECT_FALSE(Click(hidden)) << "a hidden button must not be clickable";

    HWND label = FindById(w, 104);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(TextOf(label), "Hello fixture");

    std::vector<std::string> rows = ListRows(FindById(w, 103));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "alpha;one");
    EXPECT_EQ(rows[1], "beta;two, with a longer text");
    EXPECT_EQ(rows[2], "gamma");
}

TEST_F(AutomationTest, FindsControlsByDesignerName) {
    HWND w = StartWithWindow();
    ASSERT_NE(w, nullptr);
    // through the window property
    HWND press = FindByName(w, "PressBtn");
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(ControlId(press), 101);
    // through a table of control IDs
    SetNameResolver([](const std::string& name) { return name == "List" ? 103 : 0; });
    HWND list = FindByName(w, "List");
    SetNameResolver(nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ControlId(list), 103);
    EXPECT_EQ(FindByName(w, "NoSuchControl"), nullptr);
}

TEST_F(AutomationTest, ReadsAndAnswersMessageBox) {
    HWND w = StartWithWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(MessageBoxes(app_.Pid()).empty());
    ASSERT_TRUE(Click(FindByText(w, "Press", "Button")));
    HWND box = WaitMessageBox(app_.Pid(), kBoxTimeoutMs);
    ASSERT_NE(box, nullptr) << "no message box";
    EXPECT_EQ(MessageBoxText(box), "Fixture message :42");
    EXPECT_FALSE(PressDialogButton(box, "Cancel")) << "the box has no Cancel";
    ASSERT_TRUE(PressDialogButton(box, "OK"));
    DWORD code = 0;
    ASSERT_TRUE(app_.WaitExit(kExitTimeoutMs, &code)) << "the program did not end after OK";
    EXPECT_EQ(code, 7u);
}

TEST_F(AutomationTest, CloseBoxEndsProgram) {
    HWND w = StartWithWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(PressCloseBox(w));
    DWORD code = 1;
    ASSERT_TRUE(app_.WaitExit(kExitTimeoutMs, &code)) << "the program did not end";
    EXPECT_EQ(code, 0u);
}

TEST_F(AutomationTest, ScreenshotIsAValidBitmapOfTheWindow) {
    HWND w = StartWithWindow();
    ASSERT_NE(w, nullptr);
    RECT r;
    ASSERT_TRUE(GetWindowRect(w, &r));
    std::string bmp = folder_ + "shot.bmp";
    ASSERT_TRUE(SaveScreenshot(w, bmp));
    HANDLE f = CreateFileW(Widen(bmp).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    DWORD got = 0;
    ReadFile(f, &fh, sizeof fh, &got, nullptr);
    ReadFile(f, &ih, sizeof ih, &got, nullptr);
    DWORD size = GetFileSize(f, nullptr);
    CloseHandle(f);
    EXPECT_EQ(fh.bfType, 0x4D42);
    EXPECT_EQ(ih.biWidth, r.right - r.left);
    EXPECT_EQ(ih.biHeight, r.bottom - r.top);
    EXPECT_EQ(ih.biBitCount, 24);
    EXPECT_EQ(size, fh.bfSize);
}

TEST_F(AutomationTest, WinePathMapsLinuxPathsToDriveZ) {
    EXPECT_EQ(WinePath("/work/build/win/setup.exe"), "Z:\\work\\build\\win\\setup.exe");
    EXPECT_EQ(WinePath("C:/e2e/x"), "C:\\e2e\\x");
    EXPECT_EQ(DirOf("C:\\e2e\\x\\setup.exe"), "C:\\e2e\\x\\");
}

} // namespace
