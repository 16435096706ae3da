// Install figures: the real setup.exe installing an archive, from the click
// on "Install" to Pg7, beside the bare payload chain (decrypt, unzip, MD5 of
// every entry, in memory, on one core) over the same archive bytes in the
// same run. Two archives: the sample of the dist folder, and a generated
// one (the sample's files, which the configuration step needs, and by
// default 200 MB in 1,000 files more: mostly small files, a few large ones,
// half incompressible noise, half text). Beside the whole install it prints
// the copy step alone, read from the run log's times (the first and the
// last line of the step). Prints figures; not a test.
//   e2e_install_bench.exe <dist folder> [megabytes] [files] [runs of the generated one]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../archive/ArchiveTestUtil.h"
#include "SetupDriver.h"
#include "archive/IlbFormat.h"
#include "archive/PayloadCrypto.h"
#include "tools/IlbBuilder.h"
#include "tools/MemZip.h"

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

// Removes what an earlier run installed, so every run is a fresh install.
void Uninstall() {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEntryKey);
    for (const char* dir : {"C:\\Program Files\\Corvana II", "C:\\Program Files (x86)\\Corvana II",
                            "C:\\users\\Public\\Documents\\Norvex2", "C:\\ProgramData\\Norvex2"}) {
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
}

// Seconds from the click on "Install" to Pg7; negative on failure.
double TimedInstall(const std::string& dist, const std::string& archive) {
    Uninstall();
    SetupRun run(dist + "setup.exe", {dist + "UnzDll.dll", archive});
    if (!run.StartAndWaitWindow("/i")) {
        std::printf("  %s\n", run.Error().c_str());
        return -1;
    }
    for (int i = 0; i < 6; ++i) {
        HWND b = run.Control("Btn1");
        if (!WaitUntil([&] { return IsShown(b) || !MessageBoxes(run.Proc().Pid()).empty(); }, 30000))
            break;
        if (!MessageBoxes(run.Proc().Pid()).empty()) break;
        std::string caption = TextOf(b);
        if (caption == "Install") {
            double t0 = NowMs();
            Click(b);
            bool done = WaitUntil(
                [&] { return run.Shown("Pg7") || !MessageBoxes(run.Proc().Pid()).empty(); },
                1800000, 5);
            double ms = NowMs() - t0;
            bool ok = done && run.Shown("Pg7");
            if (!ok) {
                std::printf("  the install did not reach Pg7\n");
                for (HWND box : MessageBoxes(run.Proc().Pid()))
                    std::printf("  message box: %s\n", MessageBoxText(box).c_str());
            }
            PressCloseBox(run.Window());
            run.Proc().WaitExit(kExitTimeoutMs);
            return ok ? ms / 1000.0 : -1;
        }
        std::vector<std::string> before = run.VisiblePages();
        Click(b);
        WaitUntil([&] { return run.VisiblePages() != before && IsShown(run.Control("Btn1")); }, 30000);
    }
    std::printf("  never reached \"Install\"\n");
    return -1;
}

// Seconds of the copy step in the run log of the last run: from its first
// line ("staging in ...") to the copy of setup.exe that ends it; negative
// when the log does not tell.
double CopyStepSeconds() {
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(sizeof temp, temp);
    std::string log = testutil::ReadFile(std::string(temp) + "Corvana II Setup.log");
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

// The sample's manifest, its sources as Windows paths (Z:...).
bool SampleManifest(ilb::Manifest& m) {
    std::string text = testutil::ReadFile(WinePath(E2E_SAMPLE_MANIFEST)), fixed;
    for (size_t i = 0; i < text.size(); ++i) {
        fixed += text[i];
        if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '/') fixed += "Z:";
    }
    std::string error;
    if (ilb::ParseManifest(fixed, "Z:\\", m, error)) return true;
    std::printf("  cannot read the sample's manifest: %s\n", error.c_str());
    return false;
}

// The generated archive: the sample's entries, then `files` files of `mb`
// megabytes in all.
bool Generate(const std::string& folder, size_t mb, size_t files, std::string& archive) {
    MakeDirs(folder + "src\\");
    ilb::Manifest m;
    if (!SampleManifest(m)) return false;
    const uint64_t total = uint64_t(mb) << 20;
    const size_t large = std::min<size_t>(4, files);     // a few large ones: half the bytes
    const uint64_t largeSize = large ? total / 2 / large : 0;
    const uint64_t smallSize = files > large ? (total - largeSize * large) / (files - large) : 0;
    const std::string line = "Corvana II bench line 0123456789 abcdefghijklmnopqrstuvwxyz\r\n";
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

void Report(const char* what, const std::string& dist, const std::string& archive, int runs) {
    std::string bytes = testutil::ReadFile(archive);
    std::vector<double> chains, installs;
    std::vector<double> copies;
    Chain c;
    for (int i = 0; i < runs; ++i) {
        c = BareChain(bytes);
        chains.push_back(c.seconds);
        double s = TimedInstall(dist, archive);
        if (s < 0) return;
        installs.push_back(s);
        copies.push_back(CopyStepSeconds());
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
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: e2e_install_bench.exe <dist folder> [megabytes] [files] [runs]\n");
        return 2;
    }
    UseWizardControlNames();
    std::string dist = WinePath(argv[1]);
    if (dist.back() != '\\') dist += '\\';
    size_t mb = argc > 2 ? size_t(std::atoi(argv[2])) : 200;
    size_t files = argc > 3 ? size_t(std::atoi(argv[3])) : 1000;
    if (mb == 0) mb = 200;
    if (files == 0) files = 1000;
    int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;

    Report("sample", dist, dist + "qptinst.ilb", 3);
    std::string folder = FreshFolder("bench");
    std::string archive;
    std::printf("generating %zu MB in %zu files ...\n", mb, files);
    std::fflush(stdout);
    if (!Generate(folder, mb, files, archive)) return 1;
    Report("generated", dist, archive, runs);
    return 0;
}
