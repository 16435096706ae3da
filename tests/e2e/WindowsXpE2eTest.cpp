// setup.exe on a system that says it is Windows XP: the prefix's Windows
// version is set to XP before setup.exe starts (Wine then reports 5.1 SP3 to
// every program it starts), the requirements page rates it "XP" with "OK",
// and the sample installs and uninstalls as on any other system.
//
// What this cannot show: Wine exports every function whatever version it
// reports, so the loader's refusal of a missing import is not seen here
// (tests/system/imports_xp.sh checks the imports); the fallbacks that XP
// takes are run by the in-process tests of system/NewerApi.h.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "InstallE2eSupport.h"
#include "SetupDriver.h"
#include "UninstallE2eSupport.h"

namespace e2e {
namespace {

using inst::Roots;
using uninst::Answer;

bool SetWineVersion(const char* version) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    LONG rc = RegSetValueExA(key, "Version", 0, REG_SZ, (const BYTE*)version,
                             DWORD(strlen(version) + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

// the version a program started now is told, "major.minor"
std::string ReportedToNewProgram(const std::string& setupFolder) {
    // cmd's "ver" reports what a fresh process is told
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    std::string out = std::string(tmp) + "ver.txt";
    DeleteFileA(out.c_str());
    char sys[MAX_PATH];
    GetSystemDirectoryA(sys, MAX_PATH);
    std::string cmd = std::string("\"") + sys + "\\cmd.exe\" /c ver > \"" + out + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        setupFolder.empty() ? nullptr : setupFolder.c_str(), &si, &pi))
        return "";
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    HANDLE f = CreateFileA(out.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return "";
    char buf[512] = {};
    DWORD got = 0;
    ReadFile(f, buf, sizeof buf - 1, &got, nullptr);
    CloseHandle(f);
    return std::string(buf, got);
}

TEST(WindowsXpE2E, RequirementsSayXpOkAndTheSampleInstallsAndUninstalls) {
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    ASSERT_FALSE(wow64) << "runs in the 32-bit prefix: 64-bit XP reports 5.2, which is \"other\"";
    ASSERT_TRUE(SetWineVersion("winxp"));
    std::string ver = ReportedToNewProgram("");
    ASSERT_NE(ver.find("5.1"), std::string::npos) << "the prefix does not pretend XP: " << ver;

    Roots r;
    {
        SetupRun run(inst::Dist() + "setup.exe",
                     {inst::Dist() + "UnzDll.dll", inst::Dist() + "qptinst.ilb"});
        ASSERT_TRUE(run.Ready()) << run.Error();
        ASSERT_TRUE(run.StartAndWaitWindow("/i")) << run.Error();
        ASSERT_TRUE(Click(run.Control("Btn1")));   // Agree
        ASSERT_TRUE(WaitUntil([&] { return run.Shown("Pg2") && run.Shown("Btn1"); },
                              kWindowTimeoutMs))
            << "no Pg2 after Agree";
        std::vector<std::string> rows = ListRows(run.Control("Sys"));
        ASSERT_EQ(rows.size(), 8u);
        EXPECT_EQ(rows[3], "Windows system;XP;OK");
        run.Proc().Kill();
    }

    ASSERT_NO_FATAL_FAILURE(uninst::InstallSample());
    ASSERT_EQ(uninst::MissingOfOurs(r), "");
    Process p;
    HWND window = uninst::StartUninstall(p, r.app + "setup.exe", "");
    ASSERT_NE(window, nullptr);
    uninst::ClickUninstall(p, window, Answer::Yes);
    uninst::ExpectNothingOfOurs(r);
}

} // namespace
} // namespace e2e
