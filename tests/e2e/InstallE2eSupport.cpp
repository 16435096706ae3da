/*
 * Supports the installer's end-to-end tests: it finds the install roots from the shell's common
 * folders, drives setup.exe's wizard through a SetupRun, and works out and checks what an install
 * should leave on disk and in the uninstall entry. Expected files come from SampleManifest through
 * ExpectedFiles, may be adjusted by AfterConfigurationStep, and are then compared by
 * ExpectExactlyInstalled against OnDisk plus TreeFolders. Driving needs WalkTo first; InstallToPg7
 * then CloseWithZero, or InstallStopsWith, continue from the page it stops on.
 */
#include "InstallE2eSupport.h"

#include <windows.h>
#include <shlobj.h>
#include <psapi.h>

#include <iomanip>
#include <sstream>

#include <gtest/gtest.h>

#include "../archive/ArchiveTestUtil.h"
#include "../install/InstallTestSupport.h"
#include "install/Configuration.h"
#include "install/DemoProjects.h"

namespace e2e {
namespace inst {

namespace {
// The shell returns the folder without a final backslash, so every caller appends one itself.
std::string Folder(int csidl) {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}
} // namespace

// Each root ends with a backslash, so relative names can be concatenated directly.
Roots::Roots()
    : app(Folder(CSIDL_PROGRAM_FILES) + "\\Corvana II\\"),
      docs(Folder(CSIDL_COMMON_DOCUMENTS) + "\\Norvex2\\"),
      data(Folder(CSIDL_COMMON_APPDATA) + "\\Norvex2\\"),
      desktop(Folder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\"),
      group(Folder(CSIDL_COMMON_PROGRAMS) + "\\Corvana II\\") {}

namespace {
// Opened under HKEY_LOCAL_MACHINE with no view flag, so this process reads whichever registry view
// it is given by default.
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
    // At most six clicks are tried; running out of clicks falls through to FAIL.
    for (int clicks = 0; clicks < 6; ++clicks) {
        HWND btn1 = run.Control("Btn1");
        // Checked before clicking, so if the current page already offers `until`, nothing is
        // clicked.
        if (IsShown(btn1) && TextOf(btn1) == until) return;
        const std::string before = run.Page();
        ASSERT_TRUE(Click(btn1)) << "cannot click \"" << TextOf(btn1) << "\" on " << before;
        // The wait ends when setup.exe exits, when a message box appears, or when a new page other
        // than Pg1 shows Btn1. A click that leaves the same page up keeps waiting until the
        // timeout.
        ASSERT_TRUE(WaitUntil(
            [&] {
                std::vector<std::string> p = run.VisiblePages();
                return !run.Proc().Running() || !MessageBoxes(run.Proc().Pid()).empty() ||
                       (!p.empty() && p[0] != before && p[0] != "Pg1" && IsShown(run.Control("Btn1")));
            },
            kWindowTimeoutMs))
            << "no page after " << before;
        // A box that ended the wait becomes a failure that carries its text.
        ASSERT_TRUE(MessageBoxes(run.Proc().Pid()).empty())
            << "box: " << MessageBoxText(MessageBoxes(run.Proc().Pid())[0]);
    }
    FAIL() << "never offered \"" << until << "\"";
}

// Clicks "Install"/"Update" and waits for Pg7 with "Close", Pg6 shown on
// the way (it stays for the whole copy and configuration step).
void InstallToPg7(SetupRun& run) {
    bool sawPg6 = false;
    const double start = NowMs();
    ASSERT_TRUE(Click(run.Control("Btn1")));
    ASSERT_TRUE(WaitUntil(
        [&] {
            // Sampled on every poll because Pg6 may already be gone when Pg7 appears; missing it
            // is only an expectation failure, which reports how long the wait took.
            sawPg6 = sawPg6 || run.Shown("Pg6");
            return run.Shown("Pg7") || !run.Proc().Running() ||
                   !MessageBoxes(run.Proc().Pid()).empty();
        },
        kCopyTimeoutMs))
        << "no end of the copy";
    ASSERT_TRUE(MessageBoxes(run.Proc().Pid()).empty())
        << "box: " << MessageBoxText(MessageBoxes(run.Proc().Pid())[0]);
    ASSERT_TRUE(run.Shown("Pg7"));
    EXPECT_TRUE(sawPg6) << "Pg7 came " << NowMs() - start << " ms after the click, Pg6 unseen";
    EXPECT_TRUE(WaitUntil([&] { return run.Shown("Btn1"); }, kWindowTimeoutMs));
    EXPECT_EQ(run.Text("Btn1"), "Close");
    EXPECT_FALSE(run.Shown("Btn2"));
}

void CloseWithZero(SetupRun& run) {
    ASSERT_TRUE(Click(run.Control("Btn1")));
    // Starts nonzero, so an exit code that is never filled in cannot pass as success.
    DWORD code = 1;
    ASSERT_TRUE(run.Proc().WaitExit(kExitTimeoutMs, &code));
    EXPECT_EQ(code, 0u);
}

// Clicks "Install" and expects the stop box with the code; OK ends setup.exe.
void InstallStopsWith(SetupRun& run, int code, size_t* peakBytes) {
    ASSERT_TRUE(Click(run.Control("Btn1")));
    HWND box = WaitMessageBox(run.Proc().Pid(), kCopyTimeoutMs);
    ASSERT_NE(box, nullptr) << "no box; pages: " << run.Page();
    EXPECT_EQ(MessageBoxText(box), "Critical Error :" + std::to_string(code));
    if (peakBytes) {
        // cb must hold the structure size before the call. The peak is read while the box is still
        // up, before OK ends the process.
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

// ---------------------------------------------------------------- the sample's manifest

std::vector<SampleEntry> SampleManifest(std::string* version) {
    std::vector<SampleEntry> entries;
    std::istringstream lines(testutil::ReadFile(WinePath(E2E_SAMPLE_MANIFEST)));
    for (std::string line; std::getline(lines, line);) {
        // Strips the CR that CRLF line endings leave behind.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Skips blank lines, '#' comments and "date " lines; rfind(prefix, 0) == 0 is a prefix
        // test.
        if (line.empty() || line[0] == '#' || line.rfind("date ", 0) == 0) continue;
        if (line.rfind("version ", 0) == 0) {
            // substr(8) drops "version " (eight characters), so "version 3.0" yields "3.0".
            if (version) *version = line.substr(8);
            continue;
        }
        // kind "source" "stored name"
        SampleEntry e;
        std::istringstream fields(line);
        // A line holds an unsigned kind and then two quoted strings; std::quoted treats a
        // backslash inside the quotes as an escape.
        fields >> e.kind >> std::quoted(e.source) >> std::quoted(e.stored);
        // stored must be longer than four characters because ExpectedFiles strips its first four.
        // A line that fails to parse is reported and skipped, while a short name is only reported.
        EXPECT_TRUE(fields && e.stored.size() > 4) << "manifest line: " << line;
        if (!fields) continue;
        e.source = WinePath(e.source);
        entries.push_back(e);
    }
    return entries;
}

std::string SampleVersion() {
    std::string version;
    SampleManifest(&version);
    return version;
}

// The files the sample archive installs (path -> content), from the
// sample's manifest and the files it was made of, placed by this table of
// destinations of the test's own: nothing here reads the archive.
std::map<std::string, std::string> ExpectedFiles(const Roots& r) {
    std::map<std::string, std::string> files;
    const std::vector<SampleEntry> entries = SampleManifest();
    // Three entries or fewer usually means the manifest was not found.
    EXPECT_GT(entries.size(), 3u) << "no sample manifest at " << E2E_SAMPLE_MANIFEST;
    for (const SampleEntry& e : entries) {
        // installed under the stored name without its first four characters
        const std::string name = e.stored.substr(4);
        const std::string content = testutil::ReadFile(e.source);
        EXPECT_TRUE(FileExists(e.source)) << e.source;
        // Kinds 1 and 4 share the application folder. Kind 6 goes to two demo folders. Kind 8
        // ignores the entry's own name and content. Unknown kinds add nothing.
        switch (e.kind) {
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
            // the presets zip: each preset it was packed from (every file of
            // the sample's presets folder) lands in the presets folder
            const std::string presets = WinePath(E2E_SAMPLE_PRESETS_DIR) + "\\";
            std::vector<std::string> names = Entries(presets);
            EXPECT_FALSE(names.empty()) << presets;
            for (const std::string& n : names) files[r.app + "presets\\" + n] = testutil::ReadFile(presets + n);
            break;
        }
        case 9: files[r.docs + "Projects\\demo5\\" + name] = content; break;
        default: break;   // not installed
        }
    }
    // setup copies itself and the zip library beside the application
    files[r.app + "setup.exe"] = testutil::ReadFile(Dist() + "setup.exe");
    files[r.app + "UnzDll.dll"] = testutil::ReadFile(Dist() + "UnzDll.dll");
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
        // A root that does not exist adds nothing, so a machine with nothing installed yields an
        // empty set.
        if (GetFileAttributesA(root.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        all.insert(root);
        for (const std::string& rel : insttest::ListTree(root)) all.insert(root + rel);
    }
    return all;
}

void ExpectExactlyInstalled(const Roots& r, const std::map<std::string, std::string>& files) {
    std::set<std::string> want = TreeFolders(r);
    for (const auto& f : files) want.insert(f.first);
    // Set equality: any extra or missing file or folder fails.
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
    // A DWORD becomes "dword:N". Other types come back as the buffer up to its first NUL. A value
    // larger than 1024 bytes makes the query fail, which reads as "<missing>".
    return type == REG_DWORD ? "dword:" + std::to_string(*reinterpret_cast<DWORD*>(buf)) : buf;
}

void SetRegText(const char* name, const std::string& v) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kEntryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    // The size includes the terminating NUL that REG_SZ data carries.
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()), DWORD(v.size() + 1));
    RegCloseKey(key);
}

std::string Today() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    char buf[16];
    // Eight digits, year then month then day, matching the InstallDate format the tests compare
    // against.
    snprintf(buf, sizeof buf, "%04u%02u%02u", t.wYear, t.wMonth, t.wDay);
    return buf;
}

std::vector<LinkWant> ExpectedLinks(const Roots& r) {
    // Only the Uninstall link passes arguments ("/u"); the rest open their targets directly.
    return {{r.desktop + "Corvana.lnk", r.app + "Norvex2.exe", "", "Corvana"},
            {r.group + "Corvana 2.lnk", r.app + "Norvex2.exe", "", "Corvana 2"},
            {r.group + "Help.lnk", r.app + "norvex2.chm", "", "Help"},
            {r.group + "ReadMe.lnk", r.app + "readme.txt", "", "ReadMe"},
            {r.group + "Uninstall.lnk", r.app + "setup.exe", "/u", "Uninstall"}};
}

void AfterConfigurationStep(std::map<std::string, std::string>& files, const Roots& r) {
    const std::string prj = r.docs + "Projects\\";
    // Empty content: the configuration step writes this file, and its keys are checked elsewhere.
    files[r.data + product::kConfigFileName] = "";
    for (const install::TDemoSong& song : install::kDemoSongs) {
        // Each demo song's source is replaced by a file of the same name with the song's WAV
        // extension.
        files.erase(prj + song.Source);
        files[install::ChangeFileExt(prj + song.Source, song.WavExtension)] = "";
    }
    files[prj + install::kDemo2SongCopy] = "";
    // Stray project files are removed from the expectation, so ExpectExactlyInstalled fails if
    // they remain on disk.
    for (const char* stray : install::kDemoStrays)
        files.erase(prj + stray);
}

} // namespace inst
} // namespace e2e
