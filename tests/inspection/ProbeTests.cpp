// The registry probes of THelp against the registry of the test's own
// prefix, and the Windows class of the requirements check.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "InspectionTestSupport.h"
#include "inspection/Requirements.h"
#include "inspection/THelp.h"

namespace {

const char* const kVersionVector = "Software\\Microsoft\\Internet Explorer\\Version Vector";
const char* const kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// ------------------------------------------------------------ IEVersion

struct IECase {
    const char* name;
    // How the case prepares the key: absent, present without the "IE" value, or with "IE" as a
    // string, a DWORD or binary data. value is read only in the String case.
    enum { NoKey, NoValue, String, Dword, Binary } setup;
    const char* value;
    // The major number and text that the probe must return for this case.
    int32_t major;
    const char* text;
};

// Lets gtest show a case by its name instead of dumping the struct's bytes.
void PrintTo(const IECase& c, std::ostream* os) { *os << c.name; }

class IEVersionProbe : public ::testing::TestWithParam<IECase> {};

TEST_P(IEVersionProbe, ReadsTheVersionVector) {
    const IECase& c = GetParam();
    // The key is deleted first and its cleanup registered before any set-up. Each case therefore
    // starts without the key and leaves none behind, whatever the prefix or an earlier case held.
    RegDeleteTreeHKLM(kVersionVector);
    TRegKeyCleanup cleanup(kVersionVector);
    switch (c.setup) {
    case IECase::NoKey: break;
    case IECase::NoValue: RegSetString(kVersionVector, "Other", "7.0000"); break;
    case IECase::String: RegSetString(kVersionVector, "IE", c.value); break;
    case IECase::Dword: RegSetDword(kVersionVector, "IE", 6); break;
    case IECase::Binary: RegSetBinary(kVersionVector, "IE", "6.0000"); break;
    }
    inspection::THelp help;
    // The outputs start as 1234 and "previous", so a case where the probe leaves them untouched
    // fails instead of passing by chance.
    int32_t major = 1234;
    std::string text = "previous";
    help.IEVersion(major, text);
    EXPECT_EQ(major, c.major);
    EXPECT_EQ(text, c.text);
    // the probe never creates the key
    EXPECT_EQ(RegKeyExists(kVersionVector), c.setup != IECase::NoKey);
}

// The cases pin down the parse. The major number is the leading digits of the string: "11.0000"
// gives 11, "10" gives 10, and "abc" or "" give 0. The text is the string itself. A missing key or
// a value that is not a string gives "unknown", a missing value gives an empty text, and each of
// these gives major 0.
INSTANTIATE_TEST_SUITE_P(
    Registry, IEVersionProbe,
    ::testing::Values(IECase{"Six", IECase::String, "6.0000", 6, "6.0000"},
                      IECase{"Five", IECase::String, "5.0000", 5, "5.0000"},
                      IECase{"Eight", IECase::String, "8.0000", 8, "8.0000"},
                      IECase{"ElevenReadsWhole", IECase::String, "11.0000", 11, "11.0000"},
                      IECase{"TenWithoutDot", IECase::String, "10", 10, "10"},
                      IECase{"NoLeadingDigit", IECase::String, "abc", 0, "abc"},
                      IECase{"EmptyString", IECase::String, "", 0, ""},
                      IECase{"KeyMissing", IECase::NoKey, nullptr, 0, "unknown"},
                      IECase{"ValueMissing", IECase::NoValue, nullptr, 0, ""},
                      IECase{"ValueIsNumber", IECase::Dword, nullptr, 0, "unknown"},
                      IECase{"ValueIsBinary", IECase::Binary, nullptr, 0, "unknown"}),
    [](const ::testing::TestParamInfo<IECase>& info) { return std::string(info.param.name); });

TEST(IEVersionProbe, ThisMachine) {
    inspection::THelp help;
    int32_t major = 0;
    std::string text;
    help.IEVersion(major, text);
    std::printf("IE version on this machine: \"%s\" major %d\n", text.c_str(), int(major));
    // A clean Wine prefix has no "Version Vector" key.
    if (!RegKeyExists(kVersionVector)) {
        EXPECT_EQ(text, "unknown");
        EXPECT_EQ(major, 0);
    }
}

// ------------------------------------------------------------ KLiteInstalled

struct KLiteCase {
    const char* name;
    // Subkeys created below the uninstall key for this case; expected is what KLiteInstalled must
    // return.
    std::vector<const char*> subkeys;
    int expected;
};

void PrintTo(const KLiteCase& c, std::ostream* os) { *os << c.name; }

class KLiteProbe : public ::testing::TestWithParam<KLiteCase> {};

TEST_P(KLiteProbe, LooksForTheNameInTheUninstallSubkeys) {
    const KLiteCase& c = GetParam();
    // The cases only add subkeys, so the parent key must already exist.
    ASSERT_TRUE(RegKeyExists(kUninstall));
    // The cleanups are held through unique_ptr so that vector growth never copies them. A copied
    // TRegKeyCleanup would delete its key when the old copy is destroyed, before the probe runs.
    std::vector<std::unique_ptr<TRegKeyCleanup>> cleanups;
    for (const char* sub : c.subkeys) {
        std::string path = std::string(kUninstall) + "\\" + sub;
        RegCreateKeyHKLM(path);
        cleanups.emplace_back(new TRegKeyCleanup(path));
    }
    inspection::THelp help;
    EXPECT_EQ(help.KLiteInstalled(), c.expected);
}

// The match is a case-sensitive substring of a subkey name. "KLiteCodecPack" anywhere in a name
// gives 1, as in "My KLiteCodecPackFull". Other spellings give 0: all lower case, "Klite", a
// hyphenated name, or just "KLite".
INSTANTIATE_TEST_SUITE_P(
    Registry, KLiteProbe,
    ::testing::Values(
        KLiteCase{"Nothing", {}, 0},
        KLiteCase{"InnoSetupName", {"KLiteCodecPack_is1"}, 1},
        KLiteCase{"LowerCaseDoesNotCount", {"klitecodecpack_is1"}, 0},
        KLiteCase{"MixedCaseDoesNotCount", {"KliteCodecPack"}, 0},
        KLiteCase{"AnywhereInTheName", {"AAA Other", "My KLiteCodecPackFull", "ZZZ"}, 1},
        KLiteCase{"ExactName", {"KLiteCodecPack"}, 1},
        KLiteCase{"OnlyOtherSoftware", {"Corvana II", "K-Lite Codec Pack", "KLite"}, 0}),
    [](const ::testing::TestParamInfo<KLiteCase>& info) { return std::string(info.param.name); });

// The probe must answer 0 without creating the key while it looks. The key is re-created, empty,
// at the end, because the parameterised cases assert that it exists.
TEST(KLiteProbe, MissingUninstallKeyGivesZeroAndCreatesNothing) {
    RegDeleteTreeHKLM(kUninstall);
    ASSERT_FALSE(RegKeyExists(kUninstall));
    inspection::THelp help;
    EXPECT_EQ(help.KLiteInstalled(), 0);
    EXPECT_FALSE(RegKeyExists(kUninstall));
    RegCreateKeyHKLM(kUninstall);  // leave the machine as found
}

// ------------------------------------------------------------ Windows class

TEST(WindowsClass, FollowsPlatformVersionAndProductType) {
    const DWORD nt = VER_PLATFORM_WIN32_NT, w9x = VER_PLATFORM_WIN32_WINDOWS;
    const BYTE ws = VER_NT_WORKSTATION, server = VER_NT_SERVER, dc = VER_NT_DOMAIN_CONTROLLER;
    struct Case { TOsVersion v; const char* expected; };
    // The table fixes the mapping. NT 5.0 gives "2000" for every product type, and NT 5.1 gives
    // "XP". NT 6.0 on a workstation gives "Vista". Any other major 6, on either platform, gives
    // "Win7", as does NT 7.0. The rest gives "other": NT 5.2, 4, 3.51, 8 and 10, non-NT 4 and 5,
    // and all zeros.
    const Case cases[] = {
        {{nt, 5, 0, ws}, "2000"},
        {{nt, 5, 0, server}, "2000"},
        {{nt, 5, 1, ws}, "XP"},
        {{nt, 5, 2, ws}, "other"},       // 64-bit XP
        {{nt, 5, 2, server}, "other"},   // 2003 server
        {{nt, 6, 0, ws}, "Vista"},
        {{nt, 6, 0, server}, "Win7"},    // 2008 server
        {{nt, 6, 0, dc}, "Win7"},
        {{nt, 6, 1, ws}, "Win7"},
        {{nt, 6, 2, ws}, "Win7"},
        {{nt, 6, 3, server}, "Win7"},
        {{nt, 7, 0, ws}, "Win7"},
        {{nt, 10, 0, ws}, "other"},
        {{nt, 8, 0, ws}, "other"},
        {{nt, 4, 0, ws}, "other"},
        {{nt, 3, 51, ws}, "other"},
        {{w9x, 4, 10, 0}, "other"},
        {{w9x, 5, 0, 0}, "other"},       // not NT: no "2000"
        {{w9x, 6, 0, ws}, "Win7"},       // major 6 needs no platform
        {{0, 0, 0, 0}, "other"},
    };
    // Streams the version fields with the failure, since a loop would otherwise not show which row
    // failed.
    for (const Case& c : cases)
        EXPECT_EQ(WindowsClass(c.v), c.expected)
            << c.v.Platform << " " << c.v.Major << "." << c.v.Minor << " type "
            << int(c.v.ProductType);
}

// Prints the real figures for the log and checks only broad facts: an NT platform, a nonzero major
// version, a nonzero commit limit and a nonzero directory length.
TEST(RealFigures, WhatThisMachineReports) {
    ISystemFigures& real = RealSystemFigures();
    TDisplayMode mode = real.DisplayMode();
    TOsVersion os = real.OsVersion();
    uint32_t commit = real.CommitLimit();
    char dir[MAX_PATH] = {};
    UINT length = real.SystemDirectory(dir, MAX_PATH);
    // Commit is shown in megabytes: 2147483648 bytes / 1048576 prints 2048.
    std::printf("display %lux%lu at %lu bpp; version %lu.%lu platform %lu type %d (%s); "
                "commit limit %u MB; system directory %s\n",
                (unsigned long)mode.Width, (unsigned long)mode.Height,
                (unsigned long)mode.BitsPerPixel, (unsigned long)os.Major,
                (unsigned long)os.Minor, (unsigned long)os.Platform, int(os.ProductType),
                WindowsClass(os).c_str(), commit / 1048576u, dir);
    EXPECT_EQ(os.Platform, DWORD(VER_PLATFORM_WIN32_NT));
    EXPECT_GT(os.Major, 0u);
    EXPECT_GT(commit, 0u);
    EXPECT_GT(length, 0u);
    // Equal to strlen only because a successful call returns the length without the terminator.
    EXPECT_EQ(length, std::strlen(dir));
    // The default pointer is the real source.
    EXPECT_EQ(SystemFigures, &real);
}

} // namespace
