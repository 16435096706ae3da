// ilbtool: builds, lists and verifies installation archives ("qptinst.ilb").
//
//   ilbtool build  <manifest> <archive>   pack the files a manifest names
//   ilbtool list   <archive>              show the header and every record
//   ilbtool verify <archive>              decrypt, unzip and check every digest
//
// The manifest format is described in tools/IlbBuilder.h. Exit code 0 on
// success, 1 on bad input or a failed check, 2 on a usage error.
#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <io.h>
#define ISATTY(fd) _isatty(fd)
#define FILENO(f) _fileno(f)
#else
#include <unistd.h>
#define ISATTY(fd) isatty(fd)
#define FILENO(f) fileno(f)
#endif

#include "tools/IlbBuilder.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: ilbtool build <manifest> <archive>\n"
                 "       ilbtool list <archive>\n"
                 "       ilbtool verify <archive>\n"
                 "manifest lines:  version 2.1.0 | date 2024-05-17 | <kind> <source> <stored name>\n");
    return 2;
}

// A one-line bar on stderr, redrawn in place on a terminal; elsewhere one
// line per entry.
class ProgressBar {
public:
    ProgressBar() : tty_(ISATTY(FILENO(stderr)) != 0) {}
    void Update(uint64_t done, uint64_t total, size_t entry, size_t entries,
                const std::string& name) {
        int pct = total ? int(done * 100 / total) : 100;
        if (!tty_) {
            if (entry != lastEntry_) {
                std::fprintf(stderr, "packing %zu/%zu %s\n", entry + 1, entries, name.c_str());
                lastEntry_ = entry;
            }
            return;
        }
        if (pct == lastPct_ && entry == lastEntry_) return;
        lastPct_ = pct;
        lastEntry_ = entry;
        const int width = 30;
        int fill = pct * width / 100;
        std::string bar(size_t(fill), '#');
        bar.append(size_t(width - fill), '-');
        std::fprintf(stderr, "\r[%s] %3d%%  %zu/%zu  %-23s", bar.c_str(), pct, entry + 1, entries,
                     name.c_str());
        std::fflush(stderr);
    }
    void Done() {
        if (tty_) std::fprintf(stderr, "\n");
    }
private:
    bool tty_;
    int lastPct_ = -1;
    size_t lastEntry_ = size_t(-1);
};

void PrintReport(const ilb::VerifyReport& r) {
    std::printf("version    %s\n", ilb::VersionText(r.Header).c_str());
    std::printf("build date %s\n", ilb::BuildDateText(r.Header).c_str());
    std::printf("entries    %u\n", unsigned(r.Header.EntryCount));
    for (const auto& l : r.Lines) std::printf("%s\n", l.c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string cmd = argv[1];
    ilb::Secrets secrets = ilb::BuildSecrets();
    if (cmd == "build" && argc == 4) {
        ilb::Manifest m;
        std::string error;
        if (!ilb::LoadManifest(argv[2], m, error)) {
            std::fprintf(stderr, "ilbtool: %s\n", error.c_str());
            return 1;
        }
        ProgressBar bar;
        size_t n = m.Entries.size();
        bool ok = ilb::BuildArchive(
            m, secrets, argv[3],
            [&](uint64_t done, uint64_t total, size_t i, const std::string& name) {
                bar.Update(done, total, i, n, name);
            },
            error);
        bar.Done();
        if (!ok) {
            std::fprintf(stderr, "ilbtool: %s; no archive written\n", error.c_str());
            return 1;
        }
        std::printf("wrote %s: version %s, date %s, %zu entries\n", argv[3],
                    ilb::VersionText(m.Header).c_str(), ilb::BuildDateText(m.Header).c_str(), n);
        return 0;
    }
    if ((cmd == "list" || cmd == "verify") && argc == 3) {
        ilb::VerifyReport r = cmd == "list" ? ilb::ListArchive(argv[2], secrets)
                                            : ilb::VerifyArchive(argv[2], secrets);
        PrintReport(r);
        if (r.Status != ilb::ReadStatus::Ok) {
            std::printf("FAILED: %s: %s\n", argv[2], ilb::ReadStatusText(r.Status));
            return 1;
        }
        if (cmd == "verify") {
            if (!r.Ok()) {
                std::printf("FAILED: %zu of %zu entries are bad\n", r.Entries - r.Good, r.Entries);
                return 1;
            }
            std::printf("OK: all %zu entries decrypt, unzip and match their digests\n", r.Entries);
        }
        return 0;
    }
    return Usage();
}
