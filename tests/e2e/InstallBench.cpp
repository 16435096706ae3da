// Install figures: the real setup.exe installing an archive, from the click
// on "Install" to Pg7, beside the bare payload chain (decrypt, unzip, MD5 of
// every entry, in memory, on one core) over the same archive bytes in the
// same run. Two archives: the sample of the dist folder, and a generated
// one (by default 200 MB in 1,000 files: mostly small files, a few large
// ones, half incompressible noise, half text). Beside the whole install it
// prints the copy step alone, read from the run log's times. Prints
// figures; not a test.
//   e2e_install_bench.exe <dist folder> [megabytes] [files] [runs of the generated one] [work folder]
//   e2e_install_bench.exe <dist folder> generate [megabytes] [files] <work folder>
// The second form only writes the generated files (work folder\src) and
// their archive (work folder\qptinst.ilb); the first, given that work
// folder, installs that archive and also the peers found there, each run
// after setup.exe's: nsis-zlib.exe and nsis-lzma.exe (NSIS installers of the
// same files, silent), bench.msi (an MSI of them, msiexec /qn), timed from
// the process start to its end (scripts/bench.sh builds them).
//
// Memory: the working set of setup.exe on Pg5 just before the click on
// "Install" (idle), against its peak working set at Pg7, read with
// GetProcessMemoryInfo on the process handle. Wine answers that call for
// another process from the unix process's /proc status: WorkingSetSize is
// VmRSS and PeakWorkingSetSize is VmHWM, the kernel's own high-water mark,
// so a peak between two samples is not missed. The working set is also
// sampled every 50 ms during the install (the highest sample is printed as
// a cross-check).
//   e2e_install_bench.exe <dist folder> memory [megabytes] [work folder]
// makes an archive of the sample and one payload of that size (default
// 1024 MB, text and noise in turns, so the zip stays large), built and
// verified by the real ilbtool.exe (peak working set of each) and installed
// by setup.exe. Source and archive go into the work folder (default: a
// fresh folder in the prefix) and are removed at the end.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../archive/ArchiveTestUtil.h"
#include "SetupDriver.h"
#include "format/IlbFormat.h"
#include "format/PayloadCrypto.h"
#include "tools/IlbBuilder.h"
#include "tests/support/MemZip.h"

using namespace e2e;

namespace {

const char* const kEntryKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvana II";

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Chain {
    double seconds = 0;
    uint64_t archiveBytes = 0, installedBytes = 0;
    size_t entries = 0;
    bool ok = true;
};

// The bare chain over an archive already in memory.
Chain BareChain(const std::string& bytes) {
    Chain c;
    c.archiveBytes = bytes.size();
    ilb::Secrets s = ilb::BuildSecrets();
    ilb::MemorySource src(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ilb::ArchiveHeader h;
    double t0 = Now();
    ilb::ReadStatus st = ilb::ReadArchive(src, s.ScrambleByte, h, true, [&](const ilb::Entry& e) {
        std::string zip, member, content, error;
        bool ok = ilb::DecryptBytes(std::string(e.Payload.begin(), e.Payload.end()), s.Passphrase, zip) &&
                  ilb::UnzipSingle(zip, s.ZipPassword, member, content, error) &&
                  ilb::DigestEquals(ilb::Md5Hex(content.data(), content.size()), e.Digest);
        c.ok = c.ok && ok;
        c.installedBytes += content.size();
        ++c.entries;
        return true;
    });
    c.seconds = Now() - t0;
    c.ok = c.ok && st == ilb::ReadStatus::Ok;
    return c;
}

// Removes a folder tree of the prefix (cmd's rmdir).
void RemoveTree(const std::string& dir) {
    std::string cmd = std::string("cmd /c rmdir /s /q \"") + dir + "\" 2>nul";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                       nullptr, &si, &pi)) {
        WaitForSingleObject(pi.hProcess, 60000);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
}

// Removes what an earlier run installed, so every run is a fresh install.
void Uninstall() {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEntryKey);
    for (const char* dir : {"C:\\Program Files\\Corvana II", "C:\\Program Files (x86)\\Corvana II",
                            "C:\\users\\Public\\Documents\\Norvex2", "C:\\ProgramData\\Norvex2"})
        RemoveTree(dir);
}

// Another installer of the same files: its command line, and what undoes
// its install afterwards (besides removing its folder).
struct Peer {
    std::string name, command, undo, folder;
    std::vector<double> seconds;
};

// A command line run to its end; its seconds, or -1 when it did not start
// or failed.
double TimedRun(const std::string& command) {
    std::string cmd = command;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    double t0 = Now();
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    DWORD code = 1;
    bool ended = WaitForSingleObject(pi.hProcess, 600000) == WAIT_OBJECT_0;
    double seconds = Now() - t0;
    GetExitCodeProcess(pi.hProcess, &code);
    if (!ended) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return ended && code == 0 ? seconds : -1;
}

// The peers built into the work folder (those that are there).
std::vector<Peer> FindPeers(const std::string& work) {
    std::vector<Peer> peers;
    auto exists = [](const std::string& f) { return GetFileAttributesA(f.c_str()) != INVALID_FILE_ATTRIBUTES; };
    for (const char* kind : {"zlib", "lzma"}) {
        std::string exe = work + "nsis-" + kind + ".exe";
        if (!exists(exe)) continue;
        Peer p;
        p.name = std::string("NSIS, ") + kind + ", /S";
        p.folder = std::string("C:\\peerbench\\nsis-") + kind;
        p.command = "\"" + exe + "\" /S /D=" + p.folder;
        peers.push_back(p);
    }
    std::string msi = work + "bench.msi";
    if (exists(msi)) {
        char system[MAX_PATH] = {};
        GetSystemDirectoryA(system, MAX_PATH);
        Peer p;
        p.name = "MSI (wixl), msiexec /qn";
        p.folder = "C:\\peerbench\\msi";
        std::string msiexec = std::string("\"") + system + "\\msiexec.exe\" /qn ";
        p.command = msiexec + "/i \"" + msi + "\" INSTALLDIR=" + p.folder + "\\";
        p.undo = msiexec + "/x \"" + msi + "\"";
        peers.push_back(p);
    }
    return peers;
}

// Working set figures of a process, in bytes.
struct Memory {
    double idle = 0;         // working set before the work
    double peakBefore = 0;   // peak working set before the work
    double peak = 0;         // peak working set at the end of the work
    double highestSample = 0;
    bool ok = false;
};

bool ReadMemory(HANDLE process, PROCESS_MEMORY_COUNTERS& c) {
    c = {};
    c.cb = sizeof c;
    return GetProcessMemoryInfo(process, &c, sizeof c) != 0;
}

// Samples a process's working set while it works.
class MemoryWatch {
public:
    explicit MemoryWatch(HANDLE process) : process_(process) {
        PROCESS_MEMORY_COUNTERS c;
        if (ReadMemory(process_, c)) {
            mem_.idle = double(c.WorkingSetSize);
            mem_.peakBefore = double(c.PeakWorkingSetSize);
            mem_.ok = true;
        }
    }
    // Call often; reads at most every 50 ms.
    void Sample() {
        double now = NowMs();
        if (now - last_ < 50) return;
        last_ = now;
        PROCESS_MEMORY_COUNTERS c;
        if (!ReadMemory(process_, c)) return;
        mem_.highestSample = std::max(mem_.highestSample, double(c.WorkingSetSize));
        mem_.peak = std::max(mem_.peak, double(c.PeakWorkingSetSize));
    }
    // The last reading, while the process still runs.
    Memory Final() {
        last_ = 0;
        Sample();
        return mem_;
    }

private:
    HANDLE process_;
    Memory mem_;
    double last_ = 0;
};

double Mb(double bytes) { return bytes / 1048576.0; }

void PrintMemory(const char* who, const Memory& m, bool withIdle) {
    if (!m.ok || m.peak == 0) {
        std::printf("  %s: memory figures not available\n", who);
        return;
    }
    if (!withIdle) {
        std::printf("  %s: peak working set %.1f MB (highest sample %.1f MB)\n", who, Mb(m.peak),
                    Mb(m.highestSample));
        return;
    }
    std::printf("  %s memory: idle wizard %.1f MB, peak up to Pg7 %.1f MB (peak before the click "
                "%.1f MB; highest sample during the install %.1f MB)\n",
                who, Mb(m.idle), Mb(m.peak), Mb(m.peakBefore), Mb(m.highestSample));
    std::printf("  peak - idle: %.1f MB   (goal: under 64 MB)\n", Mb(m.peak - m.idle));
    if (m.peak <= m.peakBefore)
        std::printf("  (the install never rose above the start-up's peak; highest sample - idle: "
                    "%.1f MB)\n",
                    Mb(m.highestSample - m.idle));
}

struct Install {
    double seconds = -1;  // from the click on "Install" to Pg7; negative on failure
    double copySeconds = -1;  // the copy step alone (run log); negative when not told
    Memory memory;
};

// Seconds of the copy step in the run log of the last run: from its first
// line ("staging in ...") to the copy of setup.exe that ends it; negative
// when the log does not tell.
double CopyStepSeconds() {
    char windows[MAX_PATH + 1] = {};
    GetSystemWindowsDirectoryA(windows, sizeof windows);
    std::string log = testutil::ReadFile(std::string(windows) + "\\Corvana II Setup.log");
    auto at = [&](const char* text) -> double {
        size_t p = log.find(text);
        if (p == std::string::npos) return -1;
        size_t line = log.rfind('\n', p);
        line = line == std::string::npos ? 0 : line + 1;
        unsigned h, m, s, ms;
        if (std::sscanf(log.c_str() + line, "%u:%u:%u.%u", &h, &m, &s, &ms) != 4) return -1;
        return h * 3600.0 + m * 60.0 + s + ms / 1000.0;
    };
    double t0 = at(" staging in "), t1 = at(" copied setup.exe to ");
    return t0 >= 0 && t1 >= t0 ? t1 - t0 : -1;
}

// The click on "Install" to Pg7, with setup.exe's working set.
Install TimedInstall(const std::string& dist, const std::string& archive) {
    Install result;
    Uninstall();
    SetupRun run(dist + "setup.exe", {dist + "UnzDll.dll", archive});
    if (!run.StartAndWaitWindow("/i")) {
        std::printf("  %s\n", run.Error().c_str());
        return result;
    }
    for (int i = 0; i < 6; ++i) {
        HWND b = run.Control("Btn1");
        if (!WaitUntil([&] { return IsShown(b) || !MessageBoxes(run.Proc().Pid()).empty(); }, 30000))
            break;
        if (!MessageBoxes(run.Proc().Pid()).empty()) break;
        std::string caption = TextOf(b);
        if (caption == "Install") {
            MemoryWatch watch(run.Proc().Handle());
            // the page is found once: walking the window tree (and the list
            // of message boxes) every 5 ms would keep the wineserver busy
            // with the measuring, slowing the install it measures
            HWND pg7 = run.Control("Pg7");
            int polls = 0;
            double t0 = NowMs();
            Click(b);
            bool done = WaitUntil(
                [&] {
                    watch.Sample();
                    if (pg7 ? IsShown(pg7) : run.Shown("Pg7")) return true;
                    return ++polls % 20 == 0 && !MessageBoxes(run.Proc().Pid()).empty();
                },
                1800000, 5);
            double ms = NowMs() - t0;
            bool ok = done && run.Shown("Pg7");
            result.memory = watch.Final();
            if (!ok) {
                auto boxes = MessageBoxes(run.Proc().Pid());
                std::printf("  the install did not reach Pg7%s%s\n", boxes.empty() ? "" : ": ",
                            boxes.empty() ? "" : MessageBoxText(boxes[0]).c_str());
            }
            PressCloseBox(run.Window());
            run.Proc().WaitExit(kExitTimeoutMs);
            if (ok) result.seconds = ms / 1000.0;
            if (ok) result.copySeconds = CopyStepSeconds();
            return result;
        }
        std::vector<std::string> before = run.VisiblePages();
        Click(b);
        WaitUntil([&] { return run.VisiblePages() != before && IsShown(run.Control("Btn1")); }, 30000);
    }
    std::printf("  never reached \"Install\"\n");
    return result;
}

// The sample application's entries (its manifest, sources resolved): a
// generated archive carries them too, so that the configuration step after
// the copy finds the application's own files and the install reaches Pg7.
bool SampleEntries(std::vector<ilb::ManifestEntry>& entries) {
    ilb::Manifest sample;
    std::string error;
    if (!ilb::LoadManifest(WinePath(E2E_SAMPLE_MANIFEST), sample, error)) {
        std::printf("  cannot read the sample's manifest: %s\n", error.c_str());
        return false;
    }
    entries = sample.Entries;
    return true;
}

// The generated archive: the sample's entries, then `files` files of `mb`
// megabytes in all.
bool Generate(const std::string& folder, size_t mb, size_t files, std::string& archive) {
    MakeDirs(folder + "src\\");
    ilb::Manifest m;
    m.Header.VersionMajor = 2, m.Header.VersionMinor = 1, m.Header.VersionBuild = 3;
    std::snprintf(m.Header.BuildDate, sizeof m.Header.BuildDate, "bench");
    const uint64_t total = uint64_t(mb) << 20;
    const size_t large = std::min<size_t>(4, files);     // a few large ones: half the bytes
    const uint64_t largeSize = large ? total / 2 / large : 0;
    const uint64_t smallSize = files > large ? (total - largeSize * large) / (files - large) : 0;
    const std::string line = "Corvana II bench line 0123456789 abcdefghijklmnopqrstuvwxyz\r\n";
    if (!SampleEntries(m.Entries)) return false;
    const uint32_t kinds[] = {1, 4, 7, 9, 5, 2, 3, 1};
    for (size_t i = 0; i < files; ++i) {
        uint64_t size = i < large ? largeSize : smallSize;
        std::string content = (i % 2) ? testutil::Noise(size_t(size), unsigned(i + 1)) : std::string();
        while (content.size() < size) content += line;
        content.resize(size_t(size));
        char name[32];
        std::snprintf(name, sizeof name, "%04ufile%05u.dat", unsigned(i % 10000), unsigned(i));
        std::string src = folder + "src\\" + name;
        testutil::WriteFile(src, content);
        ilb::ManifestEntry e;
        e.Kind = kinds[i % 8];
        e.Source = src;
        e.StoredName = name;
        m.Entries.push_back(e);
    }
    archive = folder + "qptinst.ilb";
    std::string error;
    if (!ilb::BuildArchive(m, ilb::BuildSecrets(), archive, nullptr, error)) {
        std::printf("  cannot build the archive: %s\n", error.c_str());
        return false;
    }
    return true;
}

void Report(const char* what, const std::string& dist, const std::string& archive, int runs,
            std::vector<Peer> peers = {}) {
    std::string bytes = testutil::ReadFile(archive);
    std::vector<double> chains, installs, copies;
    Chain c;
    Memory memory;
    for (int i = 0; i < runs; ++i) {
        c = BareChain(bytes);
        chains.push_back(c.seconds);
        Install run = TimedInstall(dist, archive);
        if (run.seconds < 0) return;
        installs.push_back(run.seconds);
        copies.push_back(run.copySeconds);
        if (run.memory.peak - run.memory.idle >= memory.peak - memory.idle) memory = run.memory;
        // each peer after setup.exe, in turns, each into a fresh folder
        for (Peer& p : peers) {
            RemoveTree(p.folder);
            double t = TimedRun(p.command);
            if (t >= 0) p.seconds.push_back(t);
            else std::printf("  %s failed (run %d)\n", p.name.c_str(), i + 1);
            if (!p.undo.empty()) TimedRun(p.undo);
            RemoveTree(p.folder);
        }
    }
    double mbArchive = double(c.archiveBytes) / 1048576.0, mbFiles = double(c.installedBytes) / 1048576.0;
    double chain = Median(chains), install = Median(installs);
    std::printf("%s: %zu entries, archive %.2f MB, installed %.2f MB%s\n", what, c.entries, mbArchive,
                mbFiles, c.ok ? "" : "  (CHAIN FAILED)");
    std::printf("  bare payload chain (decrypt, unzip, MD5; memory, one core): %8.3f s  %8.2f MB/s\n",
                chain, mbArchive / chain);
    std::printf("  setup.exe install (click on Install to Pg7):                 %8.3f s  %8.2f MB/s\n",
                install, mbArchive / install);
    double copy = Median(copies);
    if (copy > 0)
        std::printf("  of it the copy step (run log: staging to the copy of setup.exe): %8.3f s\n",
                    copy);
    std::printf("  install / bare chain throughput: %.2fx   (median of %d run%s)\n", chain / install,
                runs, runs == 1 ? "" : "s");
    for (const Peer& p : peers) {
        if (p.seconds.empty()) continue;
        double t = Median(p.seconds);
        std::printf("  peer %-26s (process start to end): %8.3f s  %8.2f MB/s; its time / setup.exe's: %.2f\n",
                    p.name.c_str(), t, mbArchive / t, t / install);
    }
    PrintMemory("setup.exe", memory, true);
    std::fflush(stdout);
}

// A program run to its end with its output in a log file, its working set
// watched meanwhile.
struct Watched {
    bool started = false;
    DWORD exitCode = 1;
    double seconds = 0;
    Memory memory;
};

Watched RunWatched(const std::string& exe, const std::string& args, const std::string& log) {
    Watched w;
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE out = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        std::printf("  cannot write %s (error %lu)\n", log.c_str(), GetLastError());
        return w;
    }
    std::string cmd = "\"" + exe + "\" " + args;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = out;
    PROCESS_INFORMATION pi{};
    double t0 = NowMs();
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &si, &pi)) {
        std::printf("  cannot start %s (error %lu)\n", exe.c_str(), GetLastError());
        CloseHandle(out);
        return w;
    }
    CloseHandle(out);
    w.started = true;
    MemoryWatch watch(pi.hProcess);
    while (WaitForSingleObject(pi.hProcess, 20) == WAIT_TIMEOUT) watch.Sample();
    w.seconds = (NowMs() - t0) / 1000.0;
    w.memory = watch.Final();  // an ended process may no longer answer: the last reading stays
    GetExitCodeProcess(pi.hProcess, &w.exitCode);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return w;
}

// The last line of a text file (the tool's verdict).
std::string LastLine(const std::string& path) {
    std::string text = testutil::ReadFile(path);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    size_t cut = text.find_last_of("\r\n");
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

// One payload of `mb` megabytes: built and verified by ilbtool.exe,
// installed by setup.exe, each with its working set.
int MemoryBench(const std::string& dist, const std::string& ilbtool, size_t mb,
                std::string folder) {
    if (folder.empty()) folder = FreshFolder("membench");
    if (folder.back() != '\\') folder += '\\';
    std::string source = folder + "big.dat", manifest = folder + "big.manifest",
                archive = folder + "qptinst.ilb", log = folder + "ilbtool.log";
    std::printf("the sample and one payload of %zu MB (text and noise in turns of 1 MB)\n", mb);
    std::fflush(stdout);
    {
        // four different blocks of noise and one of text, in turns: deflate
        // finds nothing to take from one noise block to the next
        std::vector<std::string> blocks;
        for (unsigned i = 0; i < 4; ++i) blocks.push_back(testutil::Noise(1 << 20, 100 + i));
        std::string text;
        for (int i = 0; text.size() < (1u << 20); ++i)
            text += "Corvana II memory bench line " + std::to_string(i) + " abcdefghijklmnopqrstuvwxyz\r\n";
        text.resize(1 << 20);
        HANDLE h = CreateFileA(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        bool ok = h != INVALID_HANDLE_VALUE;
        for (size_t i = 0; ok && i < mb; ++i) {
            const std::string& b = i % 2 ? blocks[(i / 2) % 4] : text;
            DWORD written = 0;
            ok = WriteFile(h, b.data(), DWORD(b.size()), &written, nullptr) && written == b.size();
        }
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        if (!ok) {
            std::printf("  cannot write %s\n", source.c_str());
            return 1;
        }
    }
    std::vector<ilb::ManifestEntry> sample;
    if (!SampleEntries(sample)) return 1;
    std::string text = "version 2.1.9\r\ndate membench\r\n";
    for (const auto& e : sample)
        text += std::to_string(e.Kind) + " \"" + e.Source + "\" \"" + e.StoredName + "\"\r\n";
    text += "1 big.dat 0001big.dat\r\n";
    testutil::WriteFile(manifest, text);

    Watched build = RunWatched(ilbtool, "build \"" + manifest + "\" \"" + archive + "\"", log);
    if (!build.started || build.exitCode != 0) {
        std::printf("  ilbtool.exe build failed: %s\n", LastLine(log).c_str());
        return 1;
    }
    DeleteFileA(source.c_str());
    WIN32_FILE_ATTRIBUTE_DATA fa{};
    GetFileAttributesExA(archive.c_str(), GetFileExInfoStandard, &fa);
    double archiveMb = Mb(double(uint64_t(fa.nFileSizeHigh) << 32 | fa.nFileSizeLow));
    std::printf("  ilbtool.exe build:  %7.1f s  %7.2f MB/s of source; archive %.1f MB\n",
                build.seconds, double(mb) / build.seconds, archiveMb);
    PrintMemory("ilbtool.exe build", build.memory, false);

    log = folder + "verify.log";
    Watched verify = RunWatched(ilbtool, "verify \"" + archive + "\"", log);
    std::printf("  ilbtool.exe verify: %7.1f s  %7.2f MB/s of archive; %s\n", verify.seconds,
                archiveMb / verify.seconds, LastLine(log).c_str());
    PrintMemory("ilbtool.exe verify", verify.memory, false);
    std::fflush(stdout);

    Install run = TimedInstall(dist, archive);
    if (run.seconds < 0) return 1;
    std::printf("  setup.exe install (click on Install to Pg7): %7.1f s  %7.2f MB/s of archive\n",
                run.seconds, archiveMb / run.seconds);
    PrintMemory("setup.exe", run.memory, true);
    std::fflush(stdout);
    Uninstall();  // a gigabyte less on the disk
    for (const std::string& f : {archive, manifest, log, folder + "ilbtool.log"}) DeleteFileA(f.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: e2e_install_bench.exe <dist folder> [megabytes] [files] [runs]\n"
                             "       e2e_install_bench.exe <dist folder> memory [megabytes] [work folder]\n");
        return 2;
    }
    UseWizardControlNames();
    std::string dist = WinePath(argv[1]);
    if (dist.back() != '\\') dist += '\\';
    if (argc > 2 && std::string(argv[2]) == "memory") {
        size_t mb = argc > 3 ? size_t(std::atoi(argv[3])) : 1024;
        return MemoryBench(dist, WinePath(E2E_ILBTOOL_EXE), mb ? mb : 1024,
                           argc > 4 ? WinePath(argv[4]) : std::string());
    }
    if (argc > 2 && std::string(argv[2]) == "generate") {
        if (argc < 6) return 2;
        size_t mb = size_t(std::atoi(argv[3])), files = size_t(std::atoi(argv[4]));
        std::string work = WinePath(argv[5]);
        if (work.back() != '\\') work += '\\';
        std::string archive;
        std::printf("generating %zu MB in %zu files ...\n", mb, files);
        return Generate(work, mb ? mb : 200, files ? files : 1000, archive) ? 0 : 1;
    }
    size_t mb = argc > 2 ? size_t(std::atoi(argv[2])) : 200;
    size_t files = argc > 3 ? size_t(std::atoi(argv[3])) : 1000;
    if (mb == 0) mb = 200;
    if (files == 0) files = 1000;
    int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;

    Report("sample", dist, dist + "qptinst.ilb", 3);
    std::string archive;
    std::vector<Peer> peers;
    if (argc > 5) {
        // generated before (the generate form), the peers built from its files
        std::string work = WinePath(argv[5]);
        if (work.back() != '\\') work += '\\';
        archive = work + "qptinst.ilb";
        peers = FindPeers(work);
    } else {
        std::string folder = FreshFolder("bench");
        std::printf("generating %zu MB in %zu files ...\n", mb, files);
        std::fflush(stdout);
        if (!Generate(folder, mb, files, archive)) return 1;
    }
    Report("generated", dist, archive, runs, peers);
    return 0;
}
