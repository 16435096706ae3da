// The configuration step of the wizard form over fixture components and the
// stand-in conversion library: the texts it leaves, the fatal-error codes of
// a fresh install, an update that ignores the components, and the shown
// error of a failed grant. Message boxes and the process exit go through
// the seams.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "SystemTestSupport.h"
#include "product/Names.h"
#include "install/Configuration.h"
#include "system/ComponentRegistration.h"
#include "wizard/Seams.h"
#include "wizard/TM.h"

using namespace testsupport;

namespace {

// The exit seam throws this object so that Configure unwinds into Run instead of ending the test
// process.
struct ProcessExit {
    UINT code;
};

// What differs from a complete installation.
struct Layout {
    bool noConfig = false;
    const char* missing = nullptr;       // a component file left out
    const char* failing = nullptr;       // a component whose registration reports failure
    const char* noEntry = nullptr;       // a component without entry points
    const char* audio = "audio";         // fixture folder of audioonly.dll, null: none
    bool noSecondSong = false;
};

class Configure : public ::testing::Test {
protected:
    std::vector<std::string> boxes;
    TM* form = nullptr;

    // The seams and the registration count are set before the form is made, and each test gets a
    // new form.
    void SetUp() override {
        MessageBoxSeam = [this](HWND, const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return IDOK;
        };
        ProcessExitSeam = [](UINT code) { throw ProcessExit{code}; };
        ClearFixtureRegistrations();
        form = new TM("setup.exe /i");
    }
    void TearDown() override { delete form; }

    // Each component gets efail.ax when it is chosen as failing (which wins over noEntry),
    // noentry.dll when it is without an entry point, and otherwise ok.ax. The demo files hold
    // their own relative paths as text.
    void Place(const Layout& s) {
        std::string app = FreshFolder("app"), docs = FreshFolder("docs"),
                    appData = FreshFolder("appdata");
        ASSERT_FALSE(app.empty() || docs.empty() || appData.empty());
        form->AppDir = app;
        form->DocsDir = docs;
        form->AppDataDir = appData;
        form->ProjectsDir = docs + "Projects\\";
        if (!s.noConfig) {
            ASSERT_TRUE(WriteText(appData + "Norvex2.cfg", "[General]\r\nName=x\r\n"));
        }
        for (const product::TComponent& c : product::kComponents) {
            std::string f = c.File;
            if (s.missing && f == s.missing)
                continue;
            const char* fixture = s.failing && f == s.failing   ? "efail.ax"
                                  : s.noEntry && f == s.noEntry ? "noentry.dll"
                                                                : "ok.ax";
            ASSERT_TRUE(Copy(Fixture("comp", fixture), app + f));
        }
        if (s.audio) {
            ASSERT_TRUE(Copy(Fixture(s.audio, "audioonly.dll"), app + "audioonly.dll"));
        }
        const std::string prj = form->ProjectsDir;
        for (const char* d : {"", "demo1", "demo2", "demo5"})
            ASSERT_TRUE(CreateDirectoryA((prj + d).c_str(), nullptr));
        for (const char* f : {"demo1\\THE LION.MP3", "demo2\\THE LION.MP3", "demo1\\demo2.qptp",
                              "demo2\\demo1.qptp"})
            ASSERT_TRUE(WriteText(prj + f, f));
        if (!s.noSecondSong) {
            ASSERT_TRUE(WriteText(prj + "demo5\\petshopboys.mp3", "song"));
        }
    }

    // Runs Configure; the code of a fatal error, or 0.
    int Run() {
        try {
            form->Configure();
        } catch (const ProcessExit&) {
            if (boxes.size() != 1)
                return -1;
            const std::string prefix = "Critical Error :";
            if (boxes[0].compare(0, prefix.size(), prefix) != 0)
                return -2;
            return std::stoi(boxes[0].substr(prefix.size()));
        }
        return boxes.empty() ? 0 : -3;
    }

    std::string Profile(const char* section, const char* key) {
        char buf[512] = {};
        GetPrivateProfileStringA(section, key, "<none>", buf, sizeof buf,
                                 (form->AppDataDir + "Norvex2.cfg").c_str());
        return buf;
    }
};

// Info1 ends on the last phase, the access rights, so every phase ran. Each component was
// registered once and then unloaded.
TEST_F(Configure, FreshInstallDoesEveryPhase) {
    Place({});
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(form->Info1->Caption(), "ntfs: access rights for documents");
    EXPECT_EQ(form->Info2->Caption(), "Configuration...");
    EXPECT_EQ(Profile("Locations", "cache"), form->DocsDir + "cache\\");
    EXPECT_EQ(Profile("Favorites", "Dir2"), form->DocsDir + "Library");
    EXPECT_EQ(Profile("Options", "RunOnce"), "1");
    EXPECT_EQ(Profile("General", "Name"), "x");
    for (const product::TComponent& c : product::kComponents) {
        EXPECT_EQ(FixtureRegistrations(c.File), 1) << c.File;
        EXPECT_FALSE(Loaded(form->AppDir + c.File)) << c.File;
    }
    const std::string prj = form->ProjectsDir;
    // the conversions got the wizard's window as their owner
    char owner[32];
    // The expected owner text is the form's window handle in lowercase hex, which must appear
    // inside the converted WAV.
    snprintf(owner, sizeof owner, "owner=%lx",
             static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(form->Handle())));
    EXPECT_NE(ReadText(prj + "demo2\\THE LION.WAV").find(owner), std::string::npos);
    EXPECT_TRUE(Exists(prj + "demo5\\petshopboys.wav"));
    // The converted song and the other project file of demo1 are removed after the conversion.
    EXPECT_FALSE(Exists(prj + "demo1\\THE LION.MP3"));
    EXPECT_FALSE(Exists(prj + "demo1\\demo2.qptp"));
}

// A fresh install that stops: the code, and the components tried by then.
struct StopCase {
    const char* name;
    Layout setup;
    int code;
    const char* lastRegistered;   // registered before the stop (null: none)
    const char* notAttempted;     // not tried (null: every one was)
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
class FreshInstallStops : public Configure, public ::testing::WithParamInterface<StopCase> {};

// The demo1 MP3 still exists in every case, including a stop on the second song, so the removals
// happen only after all conversions.
TEST_P(FreshInstallStops, WithItsCode) {
    const StopCase& c = GetParam();
    Place(c.setup);
    EXPECT_EQ(Run(), c.code);
    if (c.lastRegistered) {
        EXPECT_EQ(FixtureRegistrations(c.lastRegistered), 1);
    }
    if (c.notAttempted) {
        EXPECT_EQ(FixtureRegistrations(c.notAttempted), -1);
    }
    // nothing of the demo clean-up happened unless the demo step ran through
    EXPECT_TRUE(Exists(form->ProjectsDir + "demo1\\THE LION.MP3"));
}

// The order is: configuration file (39), then the components in list order with their codes, then
// the conversion library (43), its export (44) and the second song (45). A component whose entry
// point reports failure still counts its registration.
INSTANTIATE_TEST_SUITE_P(
    Codes, FreshInstallStops,
    ::testing::Values(
        StopCase{"NoConfigurationFile", [] { Layout s; s.noConfig = true; return s; }(), 39,
                 nullptr, "lame.ax"},
        StopCase{"NoLame", [] { Layout s; s.missing = "lame.ax"; return s; }(), 41, nullptr,
                 "wavdest.ax"},
        StopCase{"NoWavdest", [] { Layout s; s.missing = "wavdest.ax"; return s; }(), 42,
                 "lame.ax", "norvex2.dll"},
        StopCase{"Norvex2ReportsFailure", [] { Layout s; s.failing = "norvex2.dll"; return s; }(),
                 46, "norvex2.dll", "qpt2aud.dll"},
        StopCase{"NoQpt2aud", [] { Layout s; s.missing = "qpt2aud.dll"; return s; }(), 46,
                 "norvex2.dll", "l3codecx.ax"},
        StopCase{"L3codecxWithoutEntryPoint", [] { Layout s; s.noEntry = "l3codecx.ax"; return s; }(),
                 47, "qpt2aud.dll", "qpt2shlext.dll"},
        StopCase{"NoShellExtension", [] { Layout s; s.missing = "qpt2shlext.dll"; return s; }(),
                 51, "l3codecx.ax", nullptr},
        StopCase{"NoConversionLibrary", [] { Layout s; s.audio = nullptr; return s; }(), 43,
                 "qpt2shlext.dll", nullptr},
        StopCase{"NoConversionExport", [] { Layout s; s.audio = "audio-noexport"; return s; }(),
                 44, "qpt2shlext.dll", nullptr},
        StopCase{"SecondSongFails", [] { Layout s; s.noSecondSong = true; return s; }(), 45,
                 "qpt2shlext.dll", nullptr}),
    [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

// In an update a missing configuration file, a missing component and a failing one all leave the
// code at 0. No file is created, every component is still attempted, and the demo still converts.
TEST_F(Configure, UpdateIgnoresComponentsAndKeepsTheFileAway) {
    Place([] { Layout s; s.noConfig = true; s.missing = "wavdest.ax"; s.failing = "lame.ax";
               return s; }());
    form->PrevInstalled = true;
    form->Info1->SetCaption("from the copy step");
    ASSERT_EQ(Run(), 0);
    EXPECT_FALSE(Exists(form->AppDataDir + "Norvex2.cfg"));
    EXPECT_EQ(FixtureRegistrations("lame.ax"), 1);
    EXPECT_EQ(FixtureRegistrations("qpt2shlext.dll"), 1);   // all six attempted
    EXPECT_TRUE(Exists(form->ProjectsDir + "demo2\\THE LION.WAV"));
    EXPECT_EQ(form->Info1->Caption(), "ntfs: access rights for documents");
}

// Even in an update a missing conversion library stops the step with 43.
TEST_F(Configure, UpdateStillStopsOnTheDemoProjects) {
    Place([] { Layout s; s.audio = nullptr; return s; }());
    form->PrevInstalled = true;
    EXPECT_EQ(Run(), 43);
}

TEST_F(Configure, FailedGrantIsShownAndTheInstallGoesOn) {
    Place({});
    form->PrevInstalled = true;
    // a documents folder that is not there cannot be granted
    form->DocsDir = "C:\\cfgtest\\gone\\Norvex2\\";
    // The DWORD subtraction is correct even across a wrap of the tick count. The test requires the
    // failed grant to keep the step running for at least about 1.9 seconds.
    DWORD start = GetTickCount();
    ASSERT_EQ(Run(), 0);
    EXPECT_GE(GetTickCount() - start, 1900u);
    // The failure shows only in Info1 and in no box, since Run returned 0.
    EXPECT_EQ(form->Info1->Caption(),
              "ntfs: set access rights for C:\\cfgtest\\gone\\Norvex2\\ error");
}

} // namespace
