#include "InstallE2eSupport.h"

#include <windows.h>
#include <shlobj.h>
#include <psapi.h>

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include "../archive/ArchiveTestUtil.h"
#include "../install/InstallTestSupport.h"
#include "archive/IlbFormat.h"
#include "install/Configuration.h"
#include "install/DemoProjects.h"
#include "archive/PayloadCrypto.h"
#include "tools/IlbBuilder.h"
#include "tools/MemZip.h"

namespace e2e {
namespace inst {

namespace {
std::string Folder(int csidl) {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}
} // namespace

Roots::Roots()
    : app(Folder(CSIDL_PROGRAM_FILES) + "\\Corvana II\\"),
      docs(Folder(CSIDL_COMMON_DOCUMENTS) + "\\Norvex2\\"),
      data(Folder(CSIDL_COMMON_APPDATA) + "\\Norvex2\\"),
      desktop(Folder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\"),
      group(Folder(CSIDL_COMMON_PROGRAMS) + "\\Corvana II\\") {}

namespace {
const char* const kEntryKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvana II";

} // namespace

std::string Dist() { return WinePath(E2E_DIST_DIR) + "\\"; }



// ---------------------------------------------------------------- driving

// Starts setup.exe /i and clicks Btn1 until it offers `until` ("Install" on
// Pg5 or "Update" on Pg2); the pages between are passed with "Next".
void WalkTo(SetupRun& run, const std::string& until) {
    ASSERT_TRUE(run.Ready()) << run.Error();
    ASSERT_TRUE(run.StartAndWaitWindow("/i")) << run.Error();
    std::string page;
    for (int clicks = 0; clicks < 6; ++clicks) {
        HWND btn1 = run.Control("Btn1");
        if (IsShown(btn1) && TextOf(btn1) == until) return;
        std::string before = run.VisiblePages().empty() ? "" : run.VisiblePages()[0];
        ASSERT_TRUE(Click(btn1)) << "cannot click \"" << TextOf(btn1) << "\" on " << before;
        ASSERT_TRUE(WaitUntil(
            [&] {
                std::vector<std::string> p = run.VisiblePages();
                return !run.Proc().Running() || !MessageBoxes(run.Proc().Pid()).empty() ||
                       (!p.empty() && p[0] != before && p[0] != "Pg1" && IsShown(run.Control("Btn1")));
            },
            kWindowTimeoutMs))
            << "no page after " << before;
        ASSERT_TRUE(MessageBoxes(run.Proc().Pid()).empty())
            << "box: " << MessageBoxText(MessageBoxes(run.Proc().Pid())[0]);
    }
    FAIL() << "never offered \"" << until << "\"";
}

// Clicks "Install"/"Update" and waits for Pg7 with "Close"; notes Pg6 seen.
void InstallToPg7(SetupRun& run) {
    bool sawPg6 = false;
    ASSERT_TRUE(Click(run.Control("Btn1")));
    ASSERT_TRUE(WaitUntil(
        [&] {
            sawPg6 = sawPg6 || run.Shown("Pg6");
            return run.Shown("Pg7") || !run.Proc().Running() ||
                   !MessageBoxes(run.Proc().Pid()).empty();
        },
        kCopyTimeoutMs))
        << "no end of the copy";
    ASSERT_TRUE(MessageBoxes(run.Proc().Pid()).empty())
        << "box: " << MessageBoxText(MessageBoxes(run.Proc().Pid())[0]);
    ASSERT_TRUE(run.Shown("Pg7"));
    EXPECT_TRUE(WaitUntil([&] { return run.Shown("Btn1"); }, kWindowTimeoutMs));
    EXPECT_EQ(run.Text("Btn1"), "Close");
    EXPECT_FALSE(run.Shown("Btn2"));
    (void)sawPg6;
}

void CloseWithZero(SetupRun& run) {
    ASSERT_TRUE(Click(run.Control("Btn1")));
    DWORD code = 1;
    ASSERT_TRUE(run.Proc().WaitExit(kExitTimeoutMs, &code));
    EXPECT_EQ(code, 0u);
}

// Clicks "Install" and expects the stop box with the code; OK ends setup.exe.
void InstallStopsWith(SetupRun& run, int code, size_t* peakBytes) {
    ASSERT_TRUE(Click(run.Control("Btn1")));
    HWND box = WaitMessageBox(run.Proc().Pid(), kCopyTimeoutMs);
    ASSERT_NE(box, nullptr) << "no box; pages: " << (run.VisiblePages().empty() ? "" : run.VisiblePages()[0]);
    EXPECT_EQ(MessageBoxText(box), "Critical Error :" + std::to_string(code));
    if (peakBytes) {
        PROCESS_MEMORY_COUNTERS m = {};
        m.cb = sizeof m;
        EXPECT_TRUE(GetProcessMemoryInfo(run.Proc().Handle(), &m, sizeof m));
        *peakBytes = m.PeakWorkingSetSize;
    }
    ASSERT_TRUE(PressDialogButton(box, "OK"));
    DWORD exit = 1;
    ASSERT_TRUE(run.Proc().WaitExit(kExitTimeoutMs, &exit)) << "setup.exe runs on after the box";
    EXPECT_EQ(exit, 0u);
}

// ---------------------------------------------------------------- expectations

// The files an archive installs (path -> content), worked out from the
// archive with the builder's reader and this table of destinations.
std::map<std::string, std::string> ExpectedFiles(const std::string& archive, const Roots& r) {
    std::map<std::string, std::string> files;
    ilb::Secrets s = ilb::BuildSecrets();
    std::string bytes = testutil::ReadFile(archive);
    ilb::MemorySource src(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ilb::ArchiveHeader h;
    ilb::ReadArchive(src, s.ScrambleByte, h, true, [&](const ilb::Entry& e) {
        std::string zip, member, content, error;
        EXPECT_TRUE(ilb::DecryptBytes(std::string(e.Payload.begin(), e.Payload.end()), s.Passphrase, zip));
        EXPECT_TRUE(ilb::UnzipSingle(zip, s.ZipPassword, member, content, error)) << error;
        std::string name = ilb::TargetName(e.Record);
        switch (e.Record.Kind) {
        case 1: case 4: files[r.app + name] = content; break;
        case 2: files[r.app + "Data\\" + name] = content; break;
        case 3: files[r.data + name] = content; break;
        case 5: files[r.docs + name] = content; break;
        case 6:
            files[r.docs + "Projects\\demo1\\" + name] = content;
            files[r.docs + "Projects\\demo2\\" + name] = content;
            break;
        case 7: files[r.docs + "Library\\" + name] = content; break;
        case 8: {
            // every member of the presets zip
            std::string tmp = r.docs + "..\\presets-list.zip";
            char t[MAX_PATH];
            GetTempPathA(MAX_PATH, t);
            tmp = std::string(t) + "presets-list.zip";
            testutil::WriteFile(tmp, content);
            unzFile z = unzOpen64(tmp.c_str());
            for (int rc = unzGoToFirstFile(z); rc == UNZ_OK; rc = unzGoToNextFile(z)) {
                char n[256];
                unz_file_info64 info;
                unzGetCurrentFileInfo64(z, &info, n, sizeof n, nullptr, 0, nullptr, 0);
                std::string m = n;
                m = m.substr(m.find_last_of('/') + 1);
                std::string data(size_t(info.uncompressed_size), '\0');
                unzOpenCurrentFile(z);
                unzReadCurrentFile(z, &data[0], unsigned(data.size()));
                unzCloseCurrentFile(z);
                files[r.app + "presets\\" + m] = data;
            }
            unzClose(z);
            DeleteFileA(tmp.c_str());
            break;
        }
        case 9: files[r.docs + "Projects\\demo5\\" + name] = content; break;
        default: break;
        }
        return true;
    });
    files[r.app + "setup.exe"] = "";      // content: the setup program itself
    files[r.app + "UnzDll.dll"] = "";
    return files;
}

std::set<std::string> TreeFolders(const Roots& r) {
    std::set<std::string> f;
    for (const char* d : {"", "Data\\", "presets\\"}) f.insert(r.app + d);
    for (const char* d : {"", "cache\\", "cache\\A\\", "cache\\E\\", "cache\\P\\", "cache\\V\\",
                          "Library\\", "Projects\\", "Projects\\demo1\\", "Projects\\demo2\\",
                          "Projects\\demo5\\", "temp\\"})
        f.insert(r.docs + d);
    f.insert(r.data);
    return f;
}

// Every file and folder below the three roots (full paths; folders end with '\').
std::set<std::string> OnDisk(const Roots& r) {
    std::set<std::string> all;
    for (const std::string& root : {r.app, r.docs, r.data}) {
        if (GetFileAttributesA(root.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        all.insert(root);
        for (const std::string& rel : insttest::ListTree(root)) all.insert(root + rel);
    }
    return all;
}

void ExpectExactlyInstalled(const Roots& r, const std::map<std::string, std::string>& files) {
    std::set<std::string> want = TreeFolders(r);
    for (const auto& f : files) want.insert(f.first);
    EXPECT_EQ(OnDisk(r), want);
    for (const auto& f : files)
        if (!f.second.empty()) {
            EXPECT_TRUE(testutil::ReadFile(f.first) == f.second) << f.first;
        }
}

std::string RegText(const char* name, unsigned long* typeOut) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEntryKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    char buf[1024] = {};
    DWORD size = sizeof buf, type = 0;
    LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    if (typeOut) *typeOut = type;
    if (rc != ERROR_SUCCESS) return "<missing>";
    return type == REG_DWORD ? "dword:" + std::to_string(*reinterpret_cast<DWORD*>(buf)) : buf;
}

void SetRegText(const char* name, const std::string& v) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kEntryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()), DWORD(v.size() + 1));
    RegCloseKey(key);
}

std::string Today() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    char buf[16];
    snprintf(buf, sizeof buf, "%04u%02u%02u", t.wYear, t.wMonth, t.wDay);
    return buf;
}

std::string ArchiveVersion(const std::string& archive) {
    std::string bytes = testutil::ReadFile(archive);
    ilb::MemorySource src(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ilb::ArchiveHeader h;
    ilb::ReadHeader(src, ilb::BuildSecrets().ScrambleByte, h);
    return ilb::VersionText(h);
}

std::vector<LinkWant> ExpectedLinks(const Roots& r) {
    return {{r.desktop + "Corvana.lnk", r.app + "Norvex2.exe", "", "Corvana"},
            {r.group + "Corvana 2.lnk", r.app + "Norvex2.exe", "", "Corvana 2"},
            {r.group + "Help.lnk", r.app + "norvex2.chm", "", "Help"},
            {r.group + "ReadMe.lnk", r.app + "readme.txt", "", "ReadMe"},
            {r.group + "Uninstall.lnk", r.app + "setup.exe", "/u", "Uninstall"}};
}

void AfterConfigurationStep(std::map<std::string, std::string>& files, const Roots& r) {
    const std::string prj = r.docs + "Projects\\";
    files[r.data + install::kConfigFileName] = "";
    for (const install::TDemoSong& song : install::kDemoSongs) {
        files.erase(prj + song.Source);
        files[install::ChangeFileExt(prj + song.Source, song.WavExtension)] = "";
    }
    files[prj + install::kDemo2SongCopy] = "";
    for (const char* stray : install::kDemoStrays)
        files.erase(prj + stray);
}

} // namespace inst
} // namespace e2e
