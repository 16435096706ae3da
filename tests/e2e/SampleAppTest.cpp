// The sample application that the wizard installs: it starts, shows its one
// window saying what it is, and ends with exit code 0 when closed.
#include <gtest/gtest.h>

#include "E2eSupport.h"

using namespace e2e;

TEST(SampleApp, ShowsItsWindowAndClosesWithZero) {
    const std::string folder = FreshFolder("sample");
    ASSERT_FALSE(folder.empty());
    std::string err;
    ASSERT_TRUE(CopyInto({WinePath(E2E_SAMPLE_APP)}, folder, &err)) << err;
    ASSERT_EQ(BaseName(WinePath(E2E_SAMPLE_APP)), "Norvex2.exe");
    Process app;
    ASSERT_TRUE(app.Start(folder + "Norvex2.exe", "")) << app.Error();
    HWND w = FindTopWindow(app.Pid(), "Corvana II (sample)", kWindowTimeoutMs);
    ASSERT_NE(w, nullptr) << "no window \"Corvana II (sample)\"";
    ASSERT_TRUE(PressCloseBox(w));
    DWORD code = 1;
    ASSERT_TRUE(app.WaitExit(kExitTimeoutMs, &code)) << "Norvex2.exe did not end";
    EXPECT_EQ(code, 0u);
}
