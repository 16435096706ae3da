// The real setup.exe with the sample archive beside it: "Agree" fills the
// requirement rows of Pg2 from the machine as Wine reports it, and an earlier
// installation found in the uninstall entry decides the button.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SetupDriver.h"

using namespace e2e;

namespace {

#ifdef E2E_DIST_DIR

const char* const kAppEntry = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvana II";

// Splits a row at each ';' with no trimming, so a trailing ';' gives an empty last cell: "a;b;"
// yields "a", "b", "".
std::vector<std::string> Columns(const std::string& row) {
    std::vector<std::string> cols;
    size_t start = 0;
    for (;;) {
        size_t semi = row.find(';', start);
        // When no ';' is left, npos as the length takes the rest of the row.
        cols.push_back(row.substr(start, semi == std::string::npos ? semi : semi - start));
        if (semi == std::string::npos)
            return cols;
        start = semi + 1;
    }
}

// The figures this test reads itself, in the same prefix and on the same
// display as setup.exe.
struct Figures {
    std::string width, height, bits, windows, memory;
};

// Width, height and bits stay empty when the display mode cannot be read; the test checks width
// for that before using any figure.
Figures ReadFigures() {
    Figures f;
    DEVMODEA dm{};
    dm.dmSize = sizeof dm;
    if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &dm)) {
        f.width = std::to_string(dm.dmPelsWidth);
        f.height = std::to_string(dm.dmPelsHeight);
        f.bits = std::to_string(dm.dmBitsPerPel) + "bpp";
    }
    OSVERSIONINFOEXA v{};
    v.dwOSVersionInfoSize = sizeof v;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // The EX structure with its own size lets the call also fill wProductType, needed to tell
    // Vista from its server edition.
    GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&v));
#pragma GCC diagnostic pop
    bool nt = v.dwPlatformId == VER_PLATFORM_WIN32_NT;
    if (nt && v.dwMajorVersion == 5 && v.dwMinorVersion == 0)
        f.windows = "2000";
    else if (nt && v.dwMajorVersion == 5 && v.dwMinorVersion == 1)
        f.windows = "XP";
    else if (nt && v.dwMajorVersion == 6 && v.dwMinorVersion == 0 &&
             v.wProductType == VER_NT_WORKSTATION)
        f.windows = "Vista";
    else if (v.dwMajorVersion == 6 || v.dwMajorVersion == 7)
        f.windows = "Win7";
    else
        f.windows = "other";
    MEMORYSTATUS m{};
    m.dwLength = sizeof m;
    GlobalMemoryStatus(&m);
    // Whole megabytes of the total page file, truncated: 2147483648 bytes gives "2048".
    f.memory = std::to_string(static_cast<unsigned long>(m.dwTotalPageFile / 1048576u));
    return f;
}

// The key is created when absent, and nothing here deletes the value afterwards, so it stays in
// the prefix for later runs.
void WriteDisplayVersion(const std::string& version) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kAppEntry, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "DisplayVersion", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(version.c_str()),
                   static_cast<DWORD>(version.size() + 1));
    RegCloseKey(key);
}

// Starts setup.exe /i beside the sample archive and clicks "Agree"; waits
// until Pg2 is shown.
void AgreeUntilPg2(SetupRun& run) {
    // A failed ASSERT here only returns from this helper; the calling test goes on.
    ASSERT_TRUE(run.Ready()) << run.Error();
    ASSERT_TRUE(run.StartAndWaitWindow("/i")) << run.Error();
    // Btn1 on the first page is the "Agree" button.
    ASSERT_TRUE(Click(run.Control("Btn1")));
    ASSERT_TRUE(WaitUntil([&] { return run.Shown("Pg2"); }, kWindowTimeoutMs))
        << "no Pg2 after Agree";
}

// The dist folder as a Windows path with a trailing backslash, so file names can be appended.
std::string Dist() { return WinePath(E2E_DIST_DIR) + "\\"; }

TEST(InspectionE2E, AgreeFillsTheEightRowsFromThisMachine) {
    SetupRun run(Dist() + "setup.exe", {Dist() + "UnzDll.dll", Dist() + "qptinst.ilb"});
    AgreeUntilPg2(run);
    // On Pg2 the button appears only once the inspection has finished, so it is waited for
    // separately.
    ASSERT_TRUE(WaitUntil([&] { return run.Shown("Btn1"); }, kWindowTimeoutMs));
    EXPECT_EQ(run.Text("Btn1"), "Next");
    EXPECT_FALSE(run.Shown("Label24"));

    std::vector<std::string> rows = ListRows(run.Control("Sys"));
    ASSERT_EQ(rows.size(), 8u);
    for (const std::string& r : rows)
        std::printf("  %s\n", r.c_str());
    std::vector<std::vector<std::string>> cells;
    for (const std::string& r : rows) {
        cells.push_back(Columns(r));
        // Every row must split into exactly three cells: item, value and verdict.
        ASSERT_EQ(cells.back().size(), 3u) << r;
    }
    Figures f = ReadFigures();
    ASSERT_FALSE(f.width.empty()) << "no display mode";
    // The verdict is failText when fails is true and "OK" otherwise.
    auto expectRow = [&](size_t i, const char* item, const std::string& value,
                         const char* failText, bool fails) {
        EXPECT_EQ(cells[i][0], item);
        EXPECT_EQ(cells[i][1], value) << item;
        EXPECT_EQ(cells[i][2], fails ? failText : "OK") << item;
    };
    // A width of 800 parses to 800, under 1024, so the row must read "MINIMUM 1024".
    expectRow(0, "screen width", f.width, "MINIMUM 1024", std::stoul(f.width) < 1024);
    expectRow(1, "screen height", f.height, "MINIMUM 768", std::stoul(f.height) < 768);
    // stoul stops at the first non-digit, so "32bpp" parses as 32.
    expectRow(2, "screen colors", f.bits, "MINIMUM 32bit", std::stoul(f.bits) < 32);
    expectRow(3, "Windows system", f.windows, "neek 7/Vista/XP/2k", f.windows == "other");
    expectRow(4, "Memory", f.memory, "MINIMUM 1024MB", std::stoul(f.memory) < 1023);
    // DirectX: 9.0c from the diagnostics provider, or 9.0 from Wine's own
    // d3d9.dll when the provider cannot start in this prefix
    EXPECT_EQ(cells[5][0], "directX version");
    EXPECT_TRUE(cells[5][1] == "9.0c" || cells[5][1] == "9.0") << cells[5][1];
    EXPECT_EQ(cells[5][2], "OK");
    // a fresh prefix has no "Version Vector" key and no codec pack
    expectRow(6, "IE version", "unknown", "MINIMUM 6.0", true);
    expectRow(7, "Codecs pack", "K-Lite Codec Pack", "not installed", true);
    // A run that meets or misses requirements alone shows no message box.
    EXPECT_TRUE(MessageBoxes(run.Proc().Pid()).empty());
}

TEST(InspectionE2E, InstalledVersion213IsOfferedTheUpdate) {
    // An installed 2.1.3 leads to the Update button and the detected-version label.
    WriteDisplayVersion("2.1.3");
    SetupRun run(Dist() + "setup.exe", {Dist() + "UnzDll.dll", Dist() + "qptinst.ilb"});
    AgreeUntilPg2(run);
    ASSERT_TRUE(WaitUntil([&] { return run.Shown("Btn1"); }, kWindowTimeoutMs))
        << "no button after the check; message boxes: " << MessageBoxes(run.Proc().Pid()).size();
    EXPECT_EQ(run.Text("Btn1"), "Update");
    EXPECT_TRUE(run.Shown("Label24"));
    EXPECT_EQ(run.Text("Label24"), "Detected installed version: 2.1.3");
    EXPECT_EQ(ListRows(run.Control("Sys")).size(), 8u);
    EXPECT_TRUE(MessageBoxes(run.Proc().Pid()).empty());
}

TEST(InspectionE2E, InstalledVersion203AsksForCleanInstallation) {
    // An installed 2.0.3 brings a box asking for uninstalling first, and no button.
    WriteDisplayVersion("2.0.3");
    SetupRun run(Dist() + "setup.exe", {Dist() + "UnzDll.dll", Dist() + "qptinst.ilb"});
    AgreeUntilPg2(run);
    HWND box = WaitMessageBox(run.Proc().Pid(), kBoxTimeoutMs);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box),
              "Previous version detected.\nThis version need clean installation.\n"
              "Please uninstall version 2.0.3 first.");
    EXPECT_FALSE(run.Shown("Btn1"));
    EXPECT_TRUE(run.Shown("Label24"));
    EXPECT_EQ(run.Text("Label24"), "Detected installed version: 2.0.3");
    EXPECT_TRUE(PressDialogButton(box, "OK"));
    EXPECT_TRUE(WaitUntil([&] { return MessageBoxes(run.Proc().Pid()).empty(); }, kBoxTimeoutMs));
    // Even after the box is closed, the wizard offers no way forward.
    EXPECT_FALSE(run.Shown("Btn1"));
}

#endif

} // namespace
