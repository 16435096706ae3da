// Throughput of the payload chain for one file (50 MB by default): decrypt,
// unzip and digest each, side by side with a plain file copy of the same
// bytes, in the same run. Prints MB/s (median of three runs each).
//   payload_bench [megabytes]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "ArchiveTestUtil.h"
#include "format/PayloadCrypto.h"
#include "archive/ZipBuilder.h"
#include "inspection/THelp.h"
#include "system/HiddenText.h"
#include "tools/IlbBuilder.h"
#include "tests/support/MemZip.h"

using namespace archive;

using namespace testutil;

namespace {
// Runs step three times and returns the median, which is runs[1] after sorting. step() is
// evaluated before ok, so every run executes even after a failure, and any single failure leaves
// ok false.
double Seconds(const std::function<bool()>& step, bool& ok) {
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        ok = step() && ok;
        runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(runs.begin(), runs.end());
    return runs[1];
}
} // namespace

int main(int argc, char** argv) {
    // A non-numeric argument gives atoi 0, which falls back to 50. The shift turns megabytes into
    // bytes, so 50 becomes 52428800.
    size_t mb = argc > 1 ? size_t(std::atoi(argv[1])) : 50;
    if (mb == 0) mb = 50;
    const size_t size = mb << 20;
    TempDir dir;
    // half incompressible, half text-like: an application's files are a mix
    std::string content = Noise(size / 2, 11);
    std::string line = "Corvana II preset line 0123456789 abcdefghijklmnopqrstuvwxyz\r\n";
    while (content.size() < size) content += line;
    content.resize(size);
    ilb::Secrets s = ilb::BuildSecrets();
    std::string zip;
    // The zip password from BuildSecrets must match what DecipherText gives the reader below, or
    // extraction fails.
    if (!ilb::ZipSingle("0001bench.dat", content, s.ZipPassword, zip)) return 1;
    std::string digest = ilb::Md5Hex(content.data(), content.size());
    WriteFile(dir / "source.dat", content);
    WriteFile(dir / "0001bench.dat", ilb::EncryptBytes(zip, s.Passphrase));
    // DecryptPayload writes staged + ".w", which is the file the unzip step then opens.
    std::string staged = dir / "0001bench.dat";

    inspection::THelp help;
    TZipBuilder unz;
    unz.Password = DecipherText(kArchiveZipPasswordHex);
    unz.TempDir = unz.ExtrBaseDir = dir.path() + "out";
    unz.ExtrOptions |= ExtrOverWrite;
    CreateDirectoryA(unz.ExtrBaseDir.c_str(), nullptr);
    bool ok = true;

    double copy = Seconds([&] {
        return CopyFileA((dir / "source.dat").c_str(), (dir / "copy.dat").c_str(), FALSE) != 0;
    }, ok);
    double decrypt = Seconds([&] { return help.DecryptPayload(staged); }, ok);
    // The name and member spec are set again on every run. A run counts as a success only if there
    // is exactly one member and exactly one file is extracted.
    double unzip = Seconds([&] {
        unz.SetZipFileName(staged + ".w");
        unz.FSpecArgs.assign(1, "0001bench.dat");
        return unz.Count() == 1 && unz.Extract() == 1;
    }, ok);
    std::string extracted = unz.ExtrBaseDir + "\\0001bench.dat";
    double md5 = Seconds([&] { return help.CheckDigest(extracted, digest); }, ok);

    // Every rate uses the plain content size, not the zip size. The whole-chain figure adds the
    // three medians together.
    auto rate = [&](double sec) { return double(size) / (1 << 20) / sec; };
    std::printf("payload chain throughput, one %zu MB file (zip %.1f MB), median of 3 runs\n", mb,
                double(zip.size()) / (1 << 20));
    std::printf("  plain file copy   %8.1f MB/s  (%.3f s)\n", rate(copy), copy);
    std::printf("  decrypt           %8.1f MB/s  (%.3f s)\n", rate(decrypt), decrypt);
    std::printf("  unzip             %8.1f MB/s  (%.3f s)\n", rate(unzip), unzip);
    std::printf("  MD5 digest        %8.1f MB/s  (%.3f s)\n", rate(md5), md5);
    std::printf("  whole chain       %8.1f MB/s\n", rate(decrypt + unzip + md5));
    std::printf("%s\n", ok ? "all steps succeeded" : "A STEP FAILED");
    return ok ? 0 : 1;
}
