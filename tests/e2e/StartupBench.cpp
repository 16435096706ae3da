// Start-up figure of setup.exe: the time from CreateProcess to the wizard
// window being visible (install mode), over several runs in the same Wine
// session; prints every run and the median. Not a test.
//
//   e2e_startup_bench.exe [runs] [setup.exe] [window title]
// (another program and title give a baseline, e.g. the fixture program)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SetupDriver.h"

using namespace e2e;

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    if (runs < 1 || runs > 100) runs = 7;
    std::string exe = WinePath(argc > 2 ? argv[2] : E2E_SETUP_EXE);
    std::string title = argc > 3 ? argv[3] : kWizardTitle;

    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        SetupRun run(exe);
        if (!run.Ready() || !run.Start("/i")) {
            std::fprintf(stderr, "bench: %s\n", run.Error().c_str());
            return 1;
        }
        HWND w = nullptr;
        WaitUntil(
            [&] {
                w = FindTopWindow(run.Proc().Pid(), title, 0);
                return w != nullptr || !run.Proc().Running();
            },
            kWindowTimeoutMs, 1);
        double ms = NowMs() - run.Proc().StartedAtMs();
        if (!w) {
            std::fprintf(stderr, "bench: run %d: no window within %u ms\n", i + 1,
                         kWindowTimeoutMs);
            return 1;
        }
        times.push_back(ms);
        std::printf("run %d: %.1f ms\n", i + 1, ms);
        PressCloseBox(w);
        if (!run.Proc().WaitExit(kExitTimeoutMs)) run.Proc().Kill();
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    double median = sorted[sorted.size() / 2];
    if (sorted.size() % 2 == 0) median = (median + sorted[sorted.size() / 2 - 1]) / 2;
    std::printf("%s /i: process start to visible window \"%s\", median of %d runs: "
                "%.1f ms (min %.1f, max %.1f)\n",
                BaseName(exe).c_str(), title.c_str(), runs, median, sorted.front(),
                sorted.back());
    return 0;
}
