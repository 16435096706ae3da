// The automation helper against a small window program of ours whose every
// control and answer is known.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "E2eSupport.h"

using namespace e2e;

namespace {

// Each test gets a fresh folder holding its own copy of the fixture program; app_ is the process
// being driven.
class AutomationTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = FreshFolder("auto");
        ASSERT_FALSE(folder_.empty()) << "no test folder under C:\\e2e";
        std::string err;
        // An ASSERT failing in SetUp skips the test body, so no test runs without its copy of the
        // program.
        ASSERT_TRUE(CopyInto({WinePath(E2E_FIXTURE_APP)}, folder_, &err)) << err;
        // The concatenation needs folder_ to end with a backslash.
        exe_ = folder_ + BaseName(WinePath(E2E_FIXTURE_APP));
    }
    // Starts the fixture with args and waits for its window.
    HWND StartWithWindow(const std::string& args = std::string()) {
        // An ASSERT cannot be used in a function that returns a value, so failures are recorded
        // with ADD_FAILURE and nullptr is returned; each caller's ASSERT_NE then stops the test.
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
    // With "/quit" the fixture shows no window and ends with code 3, as the checks below expect.
    ASSERT_TRUE(app_.Start(exe_, "/quit")) << app_.Error();
    DWORD code = 0;
    ASSERT_TRUE(app_.WaitExit(kExitTimeoutMs, &code)) << "the program did not end";
    EXPECT_EQ(code, 3u);
    EXPECT_TRUE(TopWindows(app_.Pid()).empty());
}

TEST_F(AutomationTest, WatchWindowsSeesWhatTheProgramShows) {
    ASSERT_TRUE(app_.Start(exe_, "/quit")) << app_.Error();
    EXPECT_TRUE(WatchWindows(app_, kExitTimeoutMs).empty());

    // the first window of a session can take seconds: watched until it is
    // there, then a while longer (nothing else shows)
    Process shown;
    ASSERT_TRUE(shown.Start(exe_, "")) << shown.Error();
    ASSERT_NE(FindTopWindow(shown.Pid(), "E2E Fixture", kWindowTimeoutMs), nullptr);
    // After the window has been found, watching 500 ms more must report that one window and
    // nothing else.
    std::vector<std::string> seen = WatchWindows(shown, 500);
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
    // Same text but a different class must give nothing, which shows FindByText really applies the
    // class filter.
    EXPECT_EQ(FindByText(w, "Press", "Static"), nullptr) << "class filter ignored";

    HWND hidden = FindById(w, 102);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(TextOf(hidden), "Hidden");
    EXPECT_FALSE(IsShown(hidden));
    // Click must refuse a control that is not shown.
    EXPECT_FALSE(Click(hidden)) << "a hidden button must not be clickable";

    HWND label = FindById(w, 104);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(TextOf(label), "Hello fixture");

    // ListRows joins a row's columns with ';'; the "gamma" row has a single column.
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
    // The resolver is cleared straight away so that it cannot affect the "NoSuchControl" lookup or
    // later tests.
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
    // A press of a button the box lacks returns false and leaves the box open, so OK can still be
    // pressed.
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
    // Starting at 1 means the expected 0 can only come from WaitExit, not from the initial value.
    DWORD code = 1;
    ASSERT_TRUE(app_.WaitExit(kExitTimeoutMs, &code)) << "the program did not end";
    EXPECT_EQ(code, 0u);
}

// A 24-bit bottom-up BMP file as SaveScreenshot writes it.
struct Bitmap {
    int width = 0, height = 0;
    std::string pixels;
    COLORREF At(int x, int y) const {   // y counted from the top
        // Each row is padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, rounded up to
        // 16. Rows are stored bottom-up, so row height-1-y holds y counted from the top, and
        // pixels are stored blue, green, red. There is no bounds check here; Count does it.
        const size_t stride = ((size_t)width * 3 + 3) & ~(size_t)3;
        const unsigned char* p =
            (const unsigned char*)pixels.data() + (size_t)(height - 1 - y) * stride + (size_t)x * 3;
        return RGB(p[2], p[1], p[0]);
    }
};

::testing::AssertionResult ReadBitmap(const std::string& path, Bitmap& out) {
    std::string bytes = ReadText(path);
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    if (bytes.size() < sizeof fh + sizeof ih)
        return ::testing::AssertionFailure() << "short file: " << bytes.size() << " bytes";
    memcpy(&fh, bytes.data(), sizeof fh);
    memcpy(&ih, bytes.data() + sizeof fh, sizeof ih);
    // 0x4D42 is the standard BMP signature. A positive height marks a bottom-up image, and the
    // header's size must match the file's.
    if (fh.bfType != 0x4D42 || fh.bfSize != bytes.size() || ih.biBitCount != 24 ||
        ih.biCompression != BI_RGB || ih.biWidth <= 0 || ih.biHeight <= 0)
        return ::testing::AssertionFailure() << "not a 24-bit bottom-up bitmap of its size";
    const size_t stride = ((size_t)ih.biWidth * 3 + 3) & ~(size_t)3;
    // The pixel data after bfOffBits must be exactly stride times height: a 5 by 2 image needs 32
    // bytes.
    if (bytes.size() - fh.bfOffBits != stride * (size_t)ih.biHeight)
        return ::testing::AssertionFailure() << "pixel data of the wrong size";
    out.width = ih.biWidth;
    out.height = ih.biHeight;
    out.pixels = bytes.substr(fh.bfOffBits);
    return ::testing::AssertionSuccess();
}

// A control's rectangle in the coordinates of a capture of the window.
RECT InCapture(HWND control, HWND window) {
    RECT c, w;
    GetWindowRect(control, &c);
    GetWindowRect(window, &w);
    // GetWindowRect gives screen coordinates; moving by the window's origin gives a position in a
    // capture that starts at the window's top-left corner, frame included.
    OffsetRect(&c, -w.left, -w.top);
    return c;
}

// Pixels of the rectangle (shrunk by inset) with exactly this colour, and
// those near black.
struct Census {
    int of = 0, dark = 0, total = 0;
};
Census Count(const Bitmap& b, RECT r, int inset, COLORREF colour) {
    Census c;
    // The inset shrinks every side, so control borders are not counted. Pixels outside the bitmap
    // are skipped and left out of total. "Dark" means the channel sum is under 288, for example
    // (90,90,90) at 270 counts and (100,100,100) at 300 does not.
    for (int y = r.top + inset; y < r.bottom - inset; ++y)
        for (int x = r.left + inset; x < r.right - inset; ++x) {
            if (x < 0 || y < 0 || x >= b.width || y >= b.height) continue;
            COLORREF p = b.At(x, y);
            ++c.total;
            if (p == colour) ++c.of;
            if (GetRValue(p) + GetGValue(p) + GetBValue(p) < 3 * 96) ++c.dark;
        }
    return c;
}

TEST_F(AutomationTest, ScreenshotShowsTheWindowsControls) {
    HWND w = StartWithWindow();
    ASSERT_NE(w, nullptr);
    RECT r;
    ASSERT_TRUE(GetWindowRect(w, &r));
    HWND press = FindById(w, 101), label = FindById(w, 104), list = FindById(w, 103);
    ASSERT_TRUE(press && label && list);
    // the fixture's colours: its client area in the window colour, the
    // button's face, the texts in the dark text colours of the system
    const COLORREF window = GetSysColor(COLOR_WINDOW), face = GetSysColor(COLOR_BTNFACE);
    // With equal colours the background and button-face checks could not be told apart.
    ASSERT_NE(window, face);
    const RECT pressAt = InCapture(press, w), labelAt = InCapture(label, w);
    const RECT listAt = InCapture(list, w);
    RECT free = InCapture(list, w);   // client area right of the list, left of the frame
    // A 60-pixel strip beginning 10 pixels right of the list, at the list's height.
    free.left = listAt.right + 10;
    free.right = free.left + 60;

    // the window shows once painted; the capture is taken again until it
    // shows what the window draws
    const std::string bmp = folder_ + "shot.bmp";
    Bitmap b;
    std::string seen;
    // WaitUntil repeats the lambda until it holds or the timeout passes. Each try takes and reads
    // a new capture, and seen is rewritten each time, so after a timeout it describes the last
    // capture.
    bool painted = WaitUntil(
        [&] {
            if (!SaveScreenshot(w, bmp) || !ReadBitmap(bmp, b)) return false;
            Census bg = Count(b, free, 0, window), btn = Count(b, pressAt, 3, face),
                   btnText = Count(b, pressAt, 3, 0), lbl = Count(b, labelAt, 0, window),
                   rows = Count(b, listAt, 3, window);
            seen = "background " + std::to_string(bg.of) + "/" + std::to_string(bg.total) +
                   ", button face " + std::to_string(btn.of) + "/" + std::to_string(btn.total) +
                   " dark " + std::to_string(btnText.dark) + ", label dark " +
                   std::to_string(lbl.dark) + "/" + std::to_string(lbl.total) + ", list window " +
                   std::to_string(rows.of) + " dark " + std::to_string(rows.dark);
            // The client strip must be entirely window colour and the button more than half face
            // colour. "Press" must give over 10 dark pixels but under a quarter of the area, the
            // label over 10 but under a third, and the list must be over half window colour with
            // over 30 dark pixels.
            return bg.of == bg.total && bg.total > 0 &&           // plain client area
                   btn.of * 2 > btn.total &&                        // mostly button face
                   btnText.dark > 10 && btnText.dark * 4 < btnText.total &&   // "Press"
                   lbl.dark > 10 && lbl.dark * 3 < lbl.total &&     // "Hello fixture"
                   rows.of * 2 > rows.total && rows.dark > 30;      // three rows of text
        },
        kWindowTimeoutMs);
    // The counts are printed on success too, so the log always shows what the last capture held.
    std::printf("capture: %s\n", seen.c_str());
    EXPECT_TRUE(painted) << seen;
    // The capture must be exactly the size of the window rectangle.
    EXPECT_EQ(b.width, r.right - r.left);
    EXPECT_EQ(b.height, r.bottom - r.top);
}

TEST_F(AutomationTest, WinePathMapsLinuxPathsToDriveZ) {
    // A rooted Linux path becomes a path on drive Z: with backslashes; a path that already has a
    // drive only gets its slashes turned. DirOf keeps the trailing backslash.
    EXPECT_EQ(WinePath("/work/build/win/setup.exe"), "Z:\\work\\build\\win\\setup.exe");
    EXPECT_EQ(WinePath("C:/e2e/x"), "C:\\e2e\\x");
    EXPECT_EQ(DirOf("C:\\e2e\\x\\setup.exe"), "C:\\e2e\\x\\");
}

} // namespace
