// The configuration step through the real setup.exe: a fresh install of the
// sample from "Install" to Pg7 with everything in place (configuration keys
// beside the sample's own settings, every component's class key, the demo
// songs as WAV files), an update over an install that lost a component, a
// component that needs a DLL beside it, and each stop of the step, every
// one through an archive made for the case from the sample's own manifest.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "../archive/ArchiveTestUtil.h"
#include "InstallE2eSupport.h"
#include "SetupDriver.h"
#include "install/Configuration.h"
#include "sample/components/Components.h"
#include "tools/IlbBuilder.h"

using namespace e2e;
using namespace e2e::inst;

namespace {

// ---------------------------------------------------------------- case archives

std::string Win(const std::string& linuxPath) { return WinePath(linuxPath); }

// The sample's manifest, its sources as Windows paths (Z:...).
ilb::Manifest SampleManifest() {
    std::string text = testutil::ReadFile(Win(E2E_SAMPLE_MANIFEST));
    std::string fixed;
    for (size_t i = 0; i < text.size(); ++i) {
        fixed += text[i];
        if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '/')
            fixed += "Z:";
    }
    ilb::Manifest m;
    std::string error;
    EXPECT_TRUE(ilb::ParseManifest(fixed, "Z:\\", m, error)) << error;
    return m;
}

// An entry by its installed name (the stored name without its first four
// characters).
std::vector<ilb::ManifestEntry>::iterator Find(ilb::Manifest& m, const std::string& name) {
    for (auto it = m.Entries.begin(); it != m.Entries.end(); ++it)
        if (it->StoredName.substr(4) == name)
            return it;
    ADD_FAILURE() << "no entry " << name << " in the sample";
    return m.Entries.end();
}
void Drop(ilb::Manifest& m, const std::string& name) {
    auto it = Find(m, name);
    if (it != m.Entries.end())
        m.Entries.erase(it);
}
void Replace(ilb::Manifest& m, const std::string& name, const std::string& source) {
    auto it = Find(m, name);
    if (it != m.Entries.end())
        it->Source = source;
}
void Add(ilb::Manifest& m, uint32_t kind, const std::string& source, const std::string& name) {
    ilb::ManifestEntry e;
    e.Kind = kind;
    e.Source = source;
    e.StoredName = "000" + std::to_string(kind) + name;
    m.Entries.push_back(e);
}
std::string Variant(const std::string& file) {
    return Win(std::string(E2E_SAMPLE_VARIANTS_DIR) + "/" + file);
}

// A setup folder with setup.exe, UnzDll.dll and the archive of m.
void PlaceArchive(SetupRun& run, const ilb::Manifest& m) {
    ASSERT_TRUE(run.Ready()) << run.Error();
    std::string error;
    ASSERT_TRUE(ilb::BuildArchive(m, ilb::BuildSecrets(), run.Folder() + "qptinst.ilb", nullptr,
                                  error))
        << error;
}

// ---------------------------------------------------------------- what is left

// Whether the class key of a sample component exists (this test is 32-bit
// like setup.exe, so it sees the same registry view), and its server path.
bool ClassRegistered(const sample::TSampleComponent& c, std::string* server = nullptr) {
    std::string key = std::string(sample::kClsidKeyPrefix) + c.Clsid + sample::kInprocSubkey;
    char buf[MAX_PATH] = {};
    LONG size = sizeof buf;
    if (RegQueryValueA(HKEY_LOCAL_MACHINE, key.c_str(), buf, &size) != ERROR_SUCCESS)
        return false;
    if (server)
        *server = buf;
    return true;
}
const sample::TSampleComponent& Component(const std::string& file) {
    for (const sample::TSampleComponent& c : sample::kBuiltComponents)
        if (file == c.FileName)
            return c;
    ADD_FAILURE() << "no sample component " << file;
    return sample::kBuiltComponents[0];
}

// A PCM WAV file's layout, read from its header.
struct Wav {
    bool valid = false;
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0, byteRate = 0, dataBytes = 0;
    double Seconds() const { return byteRate ? double(dataBytes) / byteRate : 0; }
};
void PrintTo(const Wav& w, std::ostream* os) {
    *os << (w.valid ? "" : "invalid ") << "format " << w.format << ", " << w.channels << " ch, "
        << w.rate << " Hz, " << w.bits << " bit, " << w.dataBytes << " data bytes";
}

uint32_t Le32(const std::string& s, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}
uint16_t Le16(const std::string& s, size_t at) {
    uint16_t v = 0;
    std::memcpy(&v, s.data() + at, 2);
    return v;
}

Wav ReadWav(const std::string& path) {
    Wav w;
    std::string b = testutil::ReadFile(path);
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0 ||
        Le32(b, 4) + 8 != b.size())
        return w;
    bool fmt = false, data = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string id = b.substr(at, 4);
        uint32_t size = Le32(b, at + 4);
        if (at + 8 + size > b.size())
            return w;
        if (id == "fmt " && size >= 16) {
            w.format = Le16(b, at + 8);
            w.channels = Le16(b, at + 10);
            w.rate = Le32(b, at + 12);
            w.byteRate = Le32(b, at + 16);
            w.bits = Le16(b, at + 22);
            fmt = true;
        } else if (id == "data") {
            w.dataBytes = size;
            data = true;
        }
        at += 8 + size + (size & 1);
    }
    w.valid = fmt && data && w.byteRate == w.rate * w.channels * (w.bits / 8);
    return w;
}

// A converted demo song: PCM, 16 bits, the rate and channels of the tune it
// was encoded from, and its length within 3 % of that tune's.
void ExpectSong(const std::string& path, const std::string& tune) {
    Wav got = ReadWav(path), want = ReadWav(Win(std::string(E2E_SAMPLE_SONGS_DIR) + "/" + tune));
    ASSERT_TRUE(want.valid) << "the tune " << tune;
    ASSERT_TRUE(got.valid) << path << ": " << ::testing::PrintToString(got);
    EXPECT_EQ(got.format, 1) << path;   // WAVE_FORMAT_PCM
    EXPECT_EQ(got.bits, 16) << path;
    EXPECT_EQ(got.channels, want.channels) << path;
    EXPECT_EQ(got.rate, want.rate) << path;
    EXPECT_NEAR(got.Seconds(), want.Seconds(), want.Seconds() * 0.03) << path;
}

std::string Profile(const std::string& file, const std::string& section, const std::string& key) {
    char buf[1024] = {};
    GetPrivateProfileStringA(section.c_str(), key.c_str(), "<none>", buf, sizeof buf,
                             file.c_str());
    return buf;
}

// section -> its "key=value" lines, through the profile functions
std::vector<std::pair<std::string, std::string>> ProfileLines(const std::string& file) {
    std::vector<std::pair<std::string, std::string>> lines;
    std::vector<char> names(8192);
    DWORD n = GetPrivateProfileSectionNamesA(names.data(), (DWORD)names.size(), file.c_str());
    for (const char* s = names.data(); s < names.data() + n && *s; s += std::strlen(s) + 1) {
        std::vector<char> body(16384);
        DWORD m = GetPrivateProfileSectionA(s, body.data(), (DWORD)body.size(), file.c_str());
        for (const char* l = body.data(); l < body.data() + m && *l; l += std::strlen(l) + 1)
            lines.emplace_back(s, l);
    }
    return lines;
}

bool IsConfigKey(const std::string& section, const std::string& line) {
    for (const product::TConfigKey& k : product::kConfigKeys)
        if (section == k.Section && line.compare(0, std::strlen(k.Key) + 1,
                                                 std::string(k.Key) + "=") == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------- tests

TEST(ConfigureE2E, FreshInstallOfTheSampleRunsToTheEnd) {
    Roots r;
    SetupRun run(Dist() + "setup.exe", {Dist() + "UnzDll.dll", Dist() + "qptinst.ilb"});
    WalkTo(run, "Install");
    InstallToPg7(run);
    CloseWithZero(run);

    // the ten keys, beside every other setting of the sample's own file
    const std::string cfg = r.data + "Norvex2.cfg";
    for (const install::TConfigValue& v : install::ConfigurationValues(r.docs, r.data))
        EXPECT_EQ(Profile(cfg, v.Section, v.Key), v.Value) << v.Section << "/" << v.Key;
    EXPECT_EQ(Profile(cfg, "Favorites", "Dir1").back(), '\\');
    EXPECT_NE(Profile(cfg, "Favorites", "Dir2").back(), '\\');
    const auto installed = ProfileLines(cfg);
    int own = 0;
    for (const auto& line : ProfileLines(Win(std::string(E2E_SAMPLE_FILES_DIR) + "/Norvex2.cfg"))) {
        if (IsConfigKey(line.first, line.second))
            continue;
        ++own;
        EXPECT_NE(std::find(installed.begin(), installed.end(), line), installed.end())
            << "lost [" << line.first << "] " << line.second;
    }
    EXPECT_GE(own, 3) << "the sample's own settings";

    // every component registered itself, with its installed path
    for (int i = 0; i < sample::kProductComponentCount; ++i) {
        const sample::TSampleComponent& c = sample::kBuiltComponents[i];
        std::string server;
        EXPECT_TRUE(ClassRegistered(c, &server)) << c.FileName;
        EXPECT_EQ(server, r.app + c.FileName);
    }

    // the demo projects: WAV songs, no MP3, no stray project files
    const std::string prj = r.docs + "Projects\\";
    ExpectSong(prj + "demo1\\THE LION.WAV", "lion.wav");
    ExpectSong(prj + "demo2\\THE LION.WAV", "lion.wav");
    ExpectSong(prj + "demo5\\petshopboys.wav", "pet.wav");
    EXPECT_EQ(testutil::ReadFile(prj + "demo1\\THE LION.WAV"),
              testutil::ReadFile(prj + "demo2\\THE LION.WAV"));
    for (const char* gone : {"demo1\\THE LION.MP3", "demo2\\THE LION.MP3",
                             "demo5\\petshopboys.mp3", "demo1\\demo2.qptp", "demo2\\demo1.qptp"})
        EXPECT_FALSE(PathExists(prj + gone)) << gone;
    for (const char* kept : {"demo1\\demo1.qptp", "demo2\\demo2.qptp", "demo5\\demo5.qptp"})
        EXPECT_TRUE(PathExists(prj + kept)) << kept;
}

TEST(ConfigureE2E, UpdateOverAnInstallThatLostAComponentShowsNoMessage) {
    Roots r;
    {
        SetupRun run(Dist() + "setup.exe", {Dist() + "UnzDll.dll", Dist() + "qptinst.ilb"});
        WalkTo(run, "Install");
        InstallToPg7(run);
        CloseWithZero(run);
    }
    ASSERT_TRUE(DeleteFileA((r.app + "wavdest.ax").c_str()));
    const std::string prj = r.docs + "Projects\\";
    ASSERT_TRUE(DeleteFileA((prj + "demo2\\THE LION.WAV").c_str()));

    // an update whose archive lacks that component too
    ilb::Manifest m = SampleManifest();
    Drop(m, "wavdest.ax");
    SetupRun run(Dist() + "setup.exe", {Dist() + "UnzDll.dll"});
    PlaceArchive(run, m);
    WalkTo(run, "Update");
    InstallToPg7(run);   // fails on any box
    CloseWithZero(run);
    EXPECT_FALSE(PathExists(r.app + "wavdest.ax"));
    EXPECT_TRUE(ClassRegistered(Component("qpt2shlext.dll")));
    // the songs converted again
    ExpectSong(prj + "demo2\\THE LION.WAV", "lion.wav");
    EXPECT_FALSE(PathExists(prj + "demo1\\THE LION.MP3"));
}

TEST(ConfigureE2E, LatinOneNameInstallsAsWrittenAndOthersAreRefused) {
    // a name of Western European letters, written in the manifest as UTF-8
    // ("Grüße Ærø.txt"), installs under exactly that name and ilbtool lists
    // it so; a name with a letter Windows-1252 has not is refused by the
    // builder, which then writes no archive
    Roots r;
    const std::string name = "Gr\xC3\xBC\xC3\x9F" "e \xC3\x86r\xC3\xB8.txt";
    const std::wstring wide = L"Gr\u00FC\u00DFe \u00C6r\u00F8.txt";
    const std::string source = Variant(sample::kHelperDll);
    ilb::Manifest m = SampleManifest();
    Add(m, 1, source, name);
    SetupRun run(Dist() + "setup.exe", {Dist() + "UnzDll.dll"});
    PlaceArchive(run, m);
    ilb::VerifyReport listed = ilb::ListArchive(run.Folder() + "qptinst.ilb", ilb::BuildSecrets());
    ASSERT_FALSE(listed.Lines.empty());
    EXPECT_NE(listed.Lines.back().find("0001" + name + " -> " + name), std::string::npos)
        << listed.Lines.back();
    WalkTo(run, "Install");
    InstallToPg7(run);
    CloseWithZero(run);
    const std::wstring installed = std::wstring(r.app.begin(), r.app.end()) + wide;
    EXPECT_NE(GetFileAttributesW(installed.c_str()), INVALID_FILE_ATTRIBUTES)
        << "not installed as " << name;
    EXPECT_TRUE(testutil::ReadFile(r.app + "Gr\xFC\xDF" "e \xC6r\xF8.txt") ==
                testutil::ReadFile(source));

    ilb::Manifest refused = SampleManifest();
    Add(refused, 1, source, "\xCE\xA9mega.txt");   // Ωmega.txt
    SetupRun second(Dist() + "setup.exe", {Dist() + "UnzDll.dll"});
    ASSERT_TRUE(second.Ready()) << second.Error();
    std::string error;
    EXPECT_FALSE(ilb::BuildArchive(refused, ilb::BuildSecrets(), second.Folder() + "qptinst.ilb",
                                   nullptr, error));
    EXPECT_NE(error.find("has \"\xCE\xA9\", which the archive's names cannot hold"),
              std::string::npos)
        << error;
    EXPECT_FALSE(PathExists(second.Folder() + "qptinst.ilb"));
}

TEST(ConfigureE2E, ComponentNeedingADllBesideItRegisters) {
    // setup.exe restricts the library search; a component still finds what
    // lies beside it
    Roots r;
    const sample::TSampleComponent& helped =
        sample::kBuiltComponents[sample::kVariantNeedsHelper];
    ilb::Manifest m = SampleManifest();
    Replace(m, "norvex2.dll", Variant(helped.FileName));
    Add(m, 1, Variant(sample::kHelperDll), sample::kHelperDll);
    SetupRun run(Dist() + "setup.exe", {Dist() + "UnzDll.dll"});
    PlaceArchive(run, m);
    WalkTo(run, "Install");
    InstallToPg7(run);
    CloseWithZero(run);
    std::string server;
    EXPECT_TRUE(ClassRegistered(helped, &server));
    EXPECT_EQ(server, r.app + "norvex2.dll");
}

// A fresh install that stops in the configuration step.
struct StopCase {
    const char* name;
    int code;
    std::function<void(ilb::Manifest&)> change;
    const char* registered;      // a component registered before the stop (null: none)
    const char* notRegistered;   // one never attempted (null: all were)
    const char* logSays = nullptr;   // the cause as the run's log gives it (null: not checked)
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class ConfigureStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(ConfigureStops, WithItsCode) {
    const StopCase& c = GetParam();
    Roots r;
    ilb::Manifest m = SampleManifest();
    c.change(m);
    SetupRun run(Dist() + "setup.exe", {Dist() + "UnzDll.dll"});
    PlaceArchive(run, m);
    WalkTo(run, "Install");
    InstallStopsWith(run, c.code);
    if (c.registered) {
        EXPECT_TRUE(ClassRegistered(Component(c.registered))) << c.registered;
    }
    if (c.notRegistered) {
        EXPECT_FALSE(ClassRegistered(Component(c.notRegistered))) << c.notRegistered;
    }
    // the demo songs are not touched by a stop
    EXPECT_TRUE(PathExists(r.docs + "Projects\\demo1\\THE LION.MP3"));
    EXPECT_FALSE(PathExists(r.docs + "Projects\\demo2\\THE LION.WAV"));
    std::string log = RunLogText();
    EXPECT_NE(log.find("Critical Error :" + std::to_string(c.code)), std::string::npos) << log;
    if (c.logSays) {
        EXPECT_NE(log.find(c.logSays), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ConfigureStops,
    ::testing::Values(
        StopCase{"NoConfigurationFile39", 39, [](ilb::Manifest& m) { Drop(m, "Norvex2.cfg"); },
                 nullptr, "lame.ax"},
        StopCase{"NoLame41", 41, [](ilb::Manifest& m) { Drop(m, "lame.ax"); }, nullptr,
                 "wavdest.ax"},
        StopCase{"NoWavdestAfterLame42", 42, [](ilb::Manifest& m) { Drop(m, "wavdest.ax"); },
                 "lame.ax", "norvex2.dll"},
        StopCase{"PluginRegistrationFails46", 46,
                 [](ilb::Manifest& m) {
                     Replace(m, "qpt2aud.dll",
                             Variant(sample::kBuiltComponents[sample::kVariantRegisterFails]
                                         .FileName));
                 },
                 "norvex2.dll", "l3codecx.ax", "qpt2aud.dll: its registration reported failure (0x80004005)"},
        // a real access violation inside both entry points: the install
        // ends with the component's code instead of vanishing
        StopCase{"ComponentCrashes47", 47,
                 [](ilb::Manifest& m) {
                     Replace(m, "l3codecx.ax",
                             Variant(sample::kBuiltComponents[sample::kVariantRegisterCrashes]
                                         .FileName));
                 },
                 "qpt2aud.dll", "qpt2shlext.dll",
                 "l3codecx.ax: its registration crashed (0xC0000005)"},
        StopCase{"NoConversionLibrary43", 43, [](ilb::Manifest& m) { Drop(m, "audioonly.dll"); },
                 "qpt2shlext.dll", nullptr},
        StopCase{"NoConversionExport44", 44,
                 [](ilb::Manifest& m) {
                     Replace(m, "audioonly.dll",
                             Variant(sample::kBuiltComponents[sample::kVariantNoEntryPoints]
                                         .FileName));
                 },
                 "qpt2shlext.dll", nullptr},
        StopCase{"SecondSongNotAnMp3_45", 45,
                 [](ilb::Manifest& m) {
                     Replace(m, "petshopboys.mp3",
                             Win(std::string(E2E_SAMPLE_FILES_DIR) + "/readme.txt"));
                 },
                 "qpt2shlext.dll", nullptr}),
    [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

} // namespace
