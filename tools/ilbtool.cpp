// ilbtool: builds, lists and verifies installation archives ("qptinst.ilb").
//
//   ilbtool build  <manifest> <archive>   pack the files a manifest names
//   ilbtool list   <archive>              show the header and every record
//   ilbtool verify <archive>              decrypt, unzip and check every digest
//
// The manifest format is described in tools/IlbBuilder.h. Exit code 0 on
// success, 1 on bad input, a failed check or any other error (always with a
// message), 2 on a usage error.
//
// Names are handled as UTF-8 text inside. On Windows the arguments are
// taken from the wide command line and every file is opened by its wide
// name, so paths with any characters work; texts for the console are
// written as wide text.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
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

// Writes UTF-8 text to stdout or stderr: as wide text to a Windows console
// (which shows it whatever its code page), as the bytes themselves to a file
// or a pipe.
void Write(FILE* stream, const std::string& text) {
#ifdef _WIN32
    HANDLE h = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode)) {
        int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
        if (n > 0) {
            std::wstring wide(size_t(n), L'\0');
            MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), &wide[0], n);
            std::fflush(stream);
            DWORD written = 0;
            WriteConsoleW(h, wide.data(), DWORD(wide.size()), &written, nullptr);
            return;
        }
    }
#endif
    std::fwrite(text.data(), 1, text.size(), stream);
}

// printf-style into Write
#if defined(__MINGW32__)
__attribute__((format(gnu_printf, 2, 3)))  // mingw's C++ stdio is the C99 one
#elif defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void Print(FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0) std::vsnprintf(&text[0], size_t(n) + 1, format, again);
    va_end(again);
    Write(stream, text);
}

int Usage() {
    Print(stderr,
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
                Print(stderr, "packing %zu/%zu %s\n", entry + 1, entries, name.c_str());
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
        Print(stderr, "\r[%s] %3d%%  %zu/%zu  %-23s", bar.c_str(), pct, entry + 1, entries,
              name.c_str());
        std::fflush(stderr);
    }
    void Done() {
        if (tty_) Print(stderr, "\n");
    }
private:
    bool tty_;
    int lastPct_ = -1;
    size_t lastEntry_ = size_t(-1);
};

void PrintReport(const ilb::VerifyReport& r) {
    Print(stdout, "version    %s\n", ilb::VersionText(r.Header).c_str());
    Print(stdout, "build date %s\n", ilb::BuildDateText(r.Header).c_str());
    Print(stdout, "entries    %u\n", unsigned(r.Header.EntryCount));
    for (const auto& l : r.Lines) Print(stdout, "%s\n", l.c_str());
}

// The program's arguments as UTF-8 text (on Windows from the wide command
// line, so no character is lost to the ANSI code page).
std::vector<std::string> Arguments(int argc, char** argv) {
    std::vector<std::string> args;
#ifdef _WIN32
    (void)argc;
    (void)argv;
    int n = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
    if (!wide) throw std::runtime_error("cannot read the command line");
    for (int i = 0; i < n; ++i) {
        int len = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string a(len > 0 ? size_t(len) : 1, '\0');
        if (len > 0) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, &a[0], len, nullptr, nullptr);
        a.resize(std::strlen(a.c_str()));
        args.push_back(a);
    }
    LocalFree(wide);
#else
    args.assign(argv, argv + argc);
#endif
    return args;
}

int Run(const std::vector<std::string>& args) {
    if (args.size() < 2) return Usage();
    const std::string& cmd = args[1];
    ilb::Secrets secrets = ilb::BuildSecrets();
    if (cmd == "build" && args.size() == 4) {
        const std::string& manifest = args[2];
        const std::string& archive = args[3];
        ilb::Manifest m;
        std::string error;
        if (!ilb::LoadManifest(manifest, m, error)) {
            Print(stderr, "ilbtool: %s\n", error.c_str());
            return 1;
        }
        ProgressBar bar;
        size_t n = m.Entries.size();
        bool ok = ilb::BuildArchive(
            m, secrets, archive,
            [&](uint64_t done, uint64_t total, size_t i, const std::string& name) {
                bar.Update(done, total, i, n, name);
            },
            error);
        bar.Done();
        if (!ok) {
            Print(stderr, "ilbtool: %s; no archive written\n", error.c_str());
            return 1;
        }
        Print(stdout, "wrote %s: version %s, date %s, %zu entries\n", archive.c_str(),
              ilb::VersionText(m.Header).c_str(), ilb::BuildDateText(m.Header).c_str(), n);
        return 0;
    }
    if ((cmd == "list" || cmd == "verify") && args.size() == 3) {
        const std::string& archive = args[2];
        ilb::VerifyReport r = cmd == "list" ? ilb::ListArchive(archive, secrets)
                                            : ilb::VerifyArchive(archive, secrets);
        PrintReport(r);
        if (r.Status != ilb::ReadStatus::Ok) {
            Print(stdout, "FAILED: %s: %s\n", archive.c_str(), ilb::ReadStatusText(r.Status));
            return 1;
        }
        if (cmd == "verify") {
            if (!r.Ok()) {
                Print(stdout, "FAILED: %zu of %zu entries are bad\n", r.Entries - r.Good, r.Entries);
                return 1;
            }
            Print(stdout, "OK: all %zu entries decrypt, unzip and match their digests\n", r.Entries);
        }
        return 0;
    }
    return Usage();
}

} // namespace

int main(int argc, char** argv) {
    // whatever goes wrong ends the program with a message, never an abort
    try {
        return Run(Arguments(argc, argv));
    } catch (const std::exception& e) {
        std::fflush(stdout);
        Print(stderr, "\nilbtool: failed: %s\n", e.what());
    } catch (...) {
        std::fflush(stdout);
        Print(stderr, "\nilbtool: failed with an unknown error\n");
    }
    return 1;
}
