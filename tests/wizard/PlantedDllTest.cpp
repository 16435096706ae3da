// setup.exe started from a folder that also holds planted copies of
// version.dll, msimg32.dll and wininet.dll (as a download folder might) must
// load none of them: not at start (no direct imports of libraries that are
// not "known DLLs") and not later (they are loaded from the system directory
// by full path on first use).
//
// Under Wine the loader prefers its own built-in libraries, so the planted
// msimg32.dll and wininet.dll are given (per program, in the registry of the
// test's own prefix) the native-first load order that a Windows loader has
// for a library in the program's folder. (version.dll is
// planted but not made native-first: Wine's own built-in libraries import it,
// which Windows resolves from the system directory.) A program with a direct
// import shows that the planted library is then really picked up.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

std::string SelfDir() {
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
    std::string s(buf, n);
    return s.substr(0, s.rfind('\\') + 1);
}

bool Exists(const std::string& p) { return GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

class PlantedDll : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char tmp[MAX_PATH];
        GetTempPathA(MAX_PATH, tmp);
        dir = std::string(tmp) + "corvana-planted-" + std::to_string(GetCurrentProcessId()) + "\\";
        ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr)) << dir;
        std::string self = SelfDir();
        std::string setup = self + "..\\..\\wizard\\setup.exe";
        ASSERT_TRUE(CopyFileA(setup.c_str(), (dir + "setup.exe").c_str(), FALSE)) << setup;
        ASSERT_TRUE(CopyFileA((self + "planted_static_probe.exe").c_str(),
                              (dir + "probe.exe").c_str(), FALSE));
        for (const char* name : {"version.dll", "msimg32.dll", "wininet.dll"})
            ASSERT_TRUE(CopyFileA((self + "planted\\plant.dll").c_str(), (dir + name).c_str(),
                                  FALSE));
        // under Wine: native-first for the planted libraries, for the two
        // programs started here (this test's own prefix is thrown away)
        if (GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")) {
            for (const char* exe : {"setup.exe", "probe.exe"}) {
                std::string key = std::string("Software\\Wine\\AppDefaults\\") + exe +
                                  "\\DllOverrides";
                HKEY k;
                ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0,
                                          KEY_SET_VALUE, nullptr, &k, nullptr),
                          ERROR_SUCCESS);
                for (const char* dll : {"msimg32", "wininet"})
                    RegSetValueExA(k, dll, 0, REG_SZ, (const BYTE*)"native,builtin", 15);
                RegCloseKey(k);
            }
        }
    }

    // Starts program in the folder; returns the process handle (or null).
    HANDLE Start(const std::string& program, const std::string& args) {
        std::string cmd = "\"" + dir + program + "\" " + args;
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(),
                            &si, &pi))
            return nullptr;
        CloseHandle(pi.hThread);
        return pi.hProcess;
    }

    DWORD WaitExit(HANDLE p, DWORD ms) {
        DWORD code = 999;
        if (WaitForSingleObject(p, ms) == WAIT_OBJECT_0)
            GetExitCodeProcess(p, &code);
        else
            TerminateProcess(p, 998);
        CloseHandle(p);
        return code;
    }

    std::string Loaded() {
        std::string found;
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((dir + "*.loaded").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE)
            return found;
        do
            found += std::string(fd.cFileName) + " ";
        while (FindNextFileA(h, &fd));
        FindClose(h);
        return found;
    }
};

TEST_F(PlantedDll, DirectImportWouldLoadThePlantedLibrary) {
    HANDLE p = Start("probe.exe", "");
    ASSERT_NE(p, nullptr);
    WaitExit(p, 30000);
    EXPECT_TRUE(Exists(dir + "msimg32.dll.loaded")) << Loaded();
}

TEST_F(PlantedDll, SetupLoadsNoneAtStart) {
    HANDLE p = Start("setup.exe", "/x");   // no job: ends at once
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(WaitExit(p, 30000), 0u);
    EXPECT_EQ(Loaded(), "");
}

TEST_F(PlantedDll, SetupLoadsNoneWhilePainting) {
    HANDLE p = Start("setup.exe", "");   // repair mode: the window with its gradients
    ASSERT_NE(p, nullptr);
    HWND w = nullptr;
    for (int i = 0; i < 300 && !w; ++i) {
        w = FindWindowA("TM", "Corvana II");
        if (!w)
            Sleep(100);
    }
    ASSERT_NE(w, nullptr) << "no wizard window";
    // shown and painted once it answers (the first paint happens before the loop)
    DWORD_PTR r = 0;
    EXPECT_NE(SendMessageTimeoutA(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &r), 0);
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    SendMessageTimeoutA(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &r);
    PostMessageA(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitExit(p, 30000), 0u);
    EXPECT_EQ(Loaded(), "");
}

} // namespace
