// Many rounds of install, update and uninstall of the sample in one prefix
// through the real setup.exe: each update leaves exactly the sample's files
// (from its manifest), nothing of ours is left after any round
// (files, folders, registry values, links), the rounds leave nothing more
// and more, and other programs' files and values in the same shared folders
// and keys survive them all. Prints the time of each round.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "InstallE2eSupport.h"
#include "SetupDriver.h"
#include "UninstallE2eSupport.h"

using namespace e2e;
using namespace e2e::inst;

namespace {

// E2E_ROUNDS in the environment sets another count (a quick look, a long soak).
int Rounds() {
    char buf[16] = {};
    DWORD n = GetEnvironmentVariableA("E2E_ROUNDS", buf, sizeof buf);
    int rounds = n > 0 && n < sizeof buf ? std::atoi(buf) : 0;
    return rounds > 0 ? rounds : 20;
}

// Everything below a folder: relative path -> size (folders end with '\').
void ListInto(const std::string& dir, const std::string& rel, std::map<std::string, std::string>& out) {
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA((dir + rel + "*").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        std::string n = d.cFileName;
        if (n == "." || n == "..") continue;
        if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out[dir + rel + n + "\\"] = "";
            ListInto(dir, rel + n + "\\", out);
        } else {
            out[dir + rel + n] = std::to_string(d.nFileSizeLow);
        }
    } while (FindNextFileA(h, &d));
    FindClose(h);
}

// A registry subtree: key path -> "", key path + "=" value name -> type and data.
void RegInto(HKEY root, const std::string& path, std::map<std::string, std::string>& out) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return;
    out[path] = "";
    std::vector<char> name(16384);
    std::vector<BYTE> data(1 << 16);
    for (DWORD i = 0;; ++i) {
        DWORD nn = DWORD(name.size()), dn = DWORD(data.size()), type = 0;
        LONG rc = RegEnumValueA(k, i, name.data(), &nn, nullptr, &type, data.data(), &dn);
        if (rc != ERROR_SUCCESS) break;
        out[path + "=" + std::string(name.data(), nn)] =
            std::to_string(type) + ":" + std::string(reinterpret_cast<char*>(data.data()), dn);
    }
    std::vector<std::string> subs;
    for (DWORD i = 0;; ++i) {
        DWORD nn = DWORD(name.size());
        if (RegEnumKeyExA(k, i, name.data(), &nn, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        subs.emplace_back(name.data(), nn);
    }
    RegCloseKey(k);
    for (const std::string& s : subs) RegInto(root, path + "\\" + s, out);
}

// The machine as far as an install can touch it: the shared folders that
// hold the install roots and the links, and (2 s) the registry's software
// keys, without the caches that the system itself keeps there: Wine's own
// and DirectShow's list of devices, which the DirectX probe fills.
bool SystemCache(const std::string& key) {
    for (const char* c : {"HKCU\\Software\\Wine\\", "HKCU\\Software\\Microsoft\\ActiveMovie\\"})
        if (key.compare(0, std::strlen(c), c) == 0) return true;
    return false;
}
std::map<std::string, std::string> Snapshot(const Roots& r, bool withRegistry) {
    std::map<std::string, std::string> s;
    for (const std::string& dir : {DirOf(r.app.substr(0, r.app.size() - 1)),      // program files
                                   DirOf(r.docs.substr(0, r.docs.size() - 1)),     // shared documents
                                   DirOf(r.data.substr(0, r.data.size() - 1)),     // application data
                                   r.desktop, DirOf(r.group.substr(0, r.group.size() - 1))})
        ListInto(dir, "", s);
    if (!withRegistry) return s;
    std::map<std::string, std::string> reg;
    RegInto(HKEY_LOCAL_MACHINE, "Software", reg);
    for (auto& v : reg) s["HKLM\\" + v.first] = v.second;
    reg.clear();
    RegInto(HKEY_CURRENT_USER, "Software", reg);
    for (auto& v : reg)
        if (!SystemCache("HKCU\\" + v.first + "\\")) s["HKCU\\" + v.first] = v.second;
    return s;
}

// What differs between two snapshots, one line per path.
std::string Difference(const std::map<std::string, std::string>& before,
                       const std::map<std::string, std::string>& after) {
    std::string d;
    for (const auto& b : before) {
        auto a = after.find(b.first);
        if (a == after.end()) d += "gone: " + b.first + "\n";
        else if (a->second != b.second) d += "changed: " + b.first + "\n";
    }
    for (const auto& a : after)
        if (!before.count(a.first)) d += "new: " + a.first + "\n";
    return d;
}

void SetKeyValue(const std::string& key, const std::string& value) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   DWORD(value.size() + 1));
    RegCloseKey(k);
}

TEST(FaultsE2E, RoundsOfInstallUpdateUninstallLeaveNothingOfOursAndKeepTheRest) {
    Roots r;
    // other programs' things beside ours: in every shared folder the install
    // writes to, and in the shared registry keys
    const std::string programFiles = DirOf(r.app.substr(0, r.app.size() - 1));
    const std::string programs = DirOf(r.group.substr(0, r.group.size() - 1));
    const std::map<std::string, std::string> foreignFiles = {
        {programFiles + "Other App\\other.exe", "other program"},
        {DirOf(r.data.substr(0, r.data.size() - 1)) + "Other App\\other.ini", "[a]\r\nb=c\r\n"},
        {DirOf(r.docs.substr(0, r.docs.size() - 1)) + "other.txt", "other document"},
        {r.desktop + "Other.lnk", "other link"},
        {programs + "Other App\\Other.lnk", "other link in a group"},
    };
    for (const auto& f : foreignFiles) ASSERT_TRUE(WriteText(f.first, f.second)) << f.first;
    ASSERT_NO_FATAL_FAILURE(SetKeyValue(
        "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other App", "other entry"));
    ASSERT_NO_FATAL_FAILURE(SetKeyValue(
        "Software\\Classes\\CLSID\\{0D1E2F30-4A5B-4C6D-8E9F-A0B1C2D3E4F5}\\InprocServer32",
        programFiles + "Other App\\other.dll"));

    // what each install and update must leave, from the sample's manifest
    std::map<std::string, std::string> installed = ExpectedFiles(r);
    AfterConfigurationStep(installed, r);

    const std::map<std::string, std::string> before = Snapshot(r, true);
    std::map<std::string, std::string> afterFirst;
    const int rounds = Rounds();
    double roundSeconds = 0;
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto start = std::chrono::steady_clock::now();
        ASSERT_NO_FATAL_FAILURE(uninst::InstallSample());
        ASSERT_EQ(uninst::MissingOfOurs(r), "");
        {
            SetupRun run(Dist() + "setup.exe", {Dist() + "UnzDll.dll", Dist() + "qptinst.ilb"});
            ASSERT_NO_FATAL_FAILURE(WalkTo(run, "Update"));
            ASSERT_NO_FATAL_FAILURE(InstallToPg7(run));
            ASSERT_NO_FATAL_FAILURE(CloseWithZero(run));
        }
        ExpectExactlyInstalled(r, installed);
        Process p;
        HWND window = uninst::StartUninstall(p, r.app + "setup.exe", "");
        ASSERT_NE(window, nullptr);
        uninst::ClickUninstall(p, window, uninst::Answer::Yes);
        ASSERT_NO_FATAL_FAILURE(uninst::ExpectNothingOfOurs(r));
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        roundSeconds += seconds;
        std::printf("round %d: %.1f s\n", round, seconds);
        std::fflush(stdout);

        // the registry after the first and the last round, the folders after each
        bool registry = round == 1 || round == rounds;
        std::map<std::string, std::string> now = Snapshot(r, registry);
        if (round == 1) {
            // what the design keeps: the documents folder with the text of
            // the sample that the configuration file does not name
            afterFirst = now;
            std::map<std::string, std::string> expected = before;
            expected[r.docs] = "";
            expected[r.docs + uninst::kDocsText] = now[r.docs + uninst::kDocsText];
            ASSERT_EQ(Difference(expected, now), "");
        } else {
            std::map<std::string, std::string> expected = afterFirst;
            if (!registry)
                for (auto it = expected.begin(); it != expected.end();)
                    it = it->first.compare(0, 2, "HK") == 0 ? expected.erase(it) : std::next(it);
            ASSERT_EQ(Difference(expected, now), "") << "the rounds leave more and more";
        }
        if (HasFailure()) break;
    }
    for (const auto& f : foreignFiles) EXPECT_EQ(ReadText(f.first), f.second) << f.first;
    std::printf("%d rounds of install, update and uninstall: %.1f s each\n", rounds,
                roundSeconds / rounds);
}

} // namespace
