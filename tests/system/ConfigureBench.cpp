// How long the configuration step takes on the sample application: the
// sample's real components, conversion library, songs and configuration
// file are placed as the copy step leaves them, then TM::Configure runs on a
// wizard form. Prints the median of the runs for the whole step and for each
// phase (timed again through the job functions). A figure, not a test.
//
//   tests/wine/winerun.sh build/win/tests/system/configure_bench.exe [runs]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "SystemTestSupport.h"
#include "product/Names.h"
#include "install/Configuration.h"
#include "install/DemoProjects.h"
#include "system/ComponentRegistration.h"
#include "system/NtfsHelp.h"
#include "system/SafeLoad.h"
#include "wizard/Seams.h"
#include "wizard/TM.h"

using namespace testsupport;

namespace {

// SAMPLE_FILES_DIR is a Unix-style path given at build time. It becomes a Windows path on drive Z:
// with backslashes.
std::string Sample(const std::string& file) {
    std::string p = std::string("Z:") + SAMPLE_FILES_DIR + "/" + file;
    for (char& c : p)
        if (c == '/')
            c = '\\';
    return p;
}

struct Dirs {
    std::string app, docs, data, prj;
};

// The empty entry creates Projects itself and must come before its subfolders. Each step runs only
// while ok holds, so the first failure stops the rest.
bool Place(Dirs& d) {
    d.app = FreshFolder("bench-app");
    d.docs = FreshFolder("bench-docs");
    d.data = FreshFolder("bench-data");
    d.prj = d.docs + "Projects\\";
    bool ok = !d.app.empty() && !d.docs.empty() && !d.data.empty();
    for (const char* f : {"", "demo1", "demo2", "demo5"})
        ok = ok && CreateDirectoryA((d.prj + f).c_str(), nullptr);
    for (const product::TComponent& c : product::kComponents)
        ok = ok && Copy(Sample(c.File), d.app + c.File);
    ok = ok && Copy(Sample("audioonly.dll"), d.app + "audioonly.dll") &&
         Copy(Sample("Norvex2.cfg"), d.data + "Norvex2.cfg");
    for (const char* demo : {"demo1\\", "demo2\\"})
        ok = ok && Copy(Sample("THE LION.MP3"), d.prj + demo + "THE LION.MP3") &&
             Copy(Sample("demo1.qptp"), d.prj + demo + "demo1.qptp") &&
             Copy(Sample("demo2.qptp"), d.prj + demo + "demo2.qptp");
    ok = ok && Copy(Sample("petshopboys.mp3"), d.prj + "demo5\\petshopboys.mp3");
    return ok;
}

// The performance counter measures the time in milliseconds.
double Ms(const std::function<void()>& f) {
    LARGE_INTEGER freq, a, b;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&a);
    f();
    QueryPerformanceCounter(&b);
    return double(b.QuadPart - a.QuadPart) * 1000.0 / double(freq.QuadPart);
}

// For an even count this picks the upper middle value, and for none it gives 0. With {3,1,2,4} the
// sorted index 2 gives 3.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // The DLL search path is restricted before any component or library is loaded.
    RestrictDllSearchPath();
    // The run count defaults to 5 and is at least 1, so a non-number that atoi reads as 0 becomes
    // 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // Boxes are printed and answered OK so that no run waits for input. A fatal stop ends the
    // bench with code 1.
    MessageBoxSeam = [](HWND, const std::string& text, const std::string&, UINT) {
        std::fprintf(stderr, "box: %s\n", text.c_str());
        return IDOK;
    };
    ProcessExitSeam = [](UINT) {
        std::fprintf(stderr, "the configuration step stopped\n");
        std::exit(1);
    };

    std::vector<double> whole, config, regs, demo, rights;
    for (int i = 0; i < runs; ++i) {
        Dirs d;
        if (!Place(d)) {
            std::fprintf(stderr, "cannot place the sample files\n");
            return 1;
        }
        TM form("setup.exe /i");
        form.AppDir = d.app, form.DocsDir = d.docs, form.AppDataDir = d.data,
        form.ProjectsDir = d.prj;
        // Configure deletes demo files and registers the components. A second placement is
        // therefore needed to give the phases the same starting state.
        whole.push_back(Ms([&] { form.Configure(); }));

        // the same work phase by phase, on a second placement
        Dirs e;
        if (!Place(e))
            return 1;
        // The phases run in Configure's order, and their results are ignored, since only the time
        // counts.
        config.push_back(Ms([&] { install::WriteConfiguration(e.data, e.docs); }));
        regs.push_back(Ms([&] {
            for (const product::TComponent& c : product::kComponents)
                sys::CallRegistrationEntryPoint(e.app + c.File, true);
        }));
        // The form's window is passed as owner, as Configure does.
        demo.push_back(Ms([&] { install::PrepareDemoProjects(e.app, e.prj, form.Handle()); }));
        rights.push_back(Ms([&] {
            // Rights are set only on folders on NTFS.
            TNTFSHelp ntfs;
            for (const std::string& dir : {e.data, e.docs})
                if (ntfs.IsNTFS(dir))
                    ntfs.SetAccessRights(dir);
        }));
    }
    std::printf("configuration step on the sample, median of %d runs:\n", runs);
    std::printf("  Configure (whole step)     %8.1f ms\n", Median(whole));
    std::printf("  configuration file         %8.1f ms\n", Median(config));
    std::printf("  six registrations          %8.1f ms\n", Median(regs));
    std::printf("  demo projects (2 songs)    %8.1f ms\n", Median(demo));
    std::printf("  access rights (2 folders)  %8.1f ms\n", Median(rights));
    return 0;
}
