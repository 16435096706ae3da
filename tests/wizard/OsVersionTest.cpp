// What the "Windows system" row sees on Windows 8.1 and 10: setup.exe's
// manifest declares no Windows beyond 8, so those systems report 6.2 to it,
// which the row calls "Win7". A program that declares Windows 10 is told
// 10.0, which the row would call "other". The test makes its own prefix
// pretend to be each system and asks both probes.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Case {
    const char* name;
    const char* wineVersion;   // the prefix's pretended Windows
    const char* ours;          // what a program with setup.exe's manifest sees
    const char* declaresTen;   // what a program declaring Windows 10 sees
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Runs probe (a Linux path of the build tree, seen as Z:), returns what it
// wrote ("" on failure).
std::string Ask(const char* linuxPath) {
    std::string probe = std::string("Z:") + linuxPath;
    for (char& ch : probe)
        if (ch == '/')
            ch = '\\';
    char tmp[MAX_PATH], file[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    GetTempFileNameA(tmp, "osv", 0, file);
    std::string cmd = std::string("\"") + probe + "\" \"" + file + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return "";
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    in.close();
    DeleteFileA(file);
    return s.str();
}

class ReportedVersion : public ::testing::TestWithParam<Case> {};

TEST_P(ReportedVersion, FollowsTheManifest) {
    const Case& c = GetParam();
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine", 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "Version", 0, REG_SZ, (const BYTE*)c.wineVersion,
                   DWORD(strlen(c.wineVersion) + 1));
    RegCloseKey(key);
    EXPECT_EQ(Ask(OS_PROBE_OURS), c.ours);
    EXPECT_EQ(Ask(OS_PROBE_WIN10), c.declaresTen);
}

INSTANTIATE_TEST_SUITE_P(Manifest, ReportedVersion,
                         ::testing::Values(Case{"Windows7", "win7", "6.1 Win7", "6.1 Win7"},
                                           Case{"Windows8", "win8", "6.2 Win7", "6.2 Win7"},
                                           Case{"Windows81", "win81", "6.2 Win7", "6.3 Win7"},
                                           Case{"Windows10", "win10", "6.2 Win7", "10.0 other"}),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
