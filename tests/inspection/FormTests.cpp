// The requirements check on the list Sys of the real form, fed with chosen
// figures, and the previous-installation check against the registry of the
// test's own prefix.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "InspectionTestSupport.h"
#include "inspection/Requirements.h"
#include "wizard/Seams.h"
#include "wizard/TM.h"

namespace {

// HKLM paths that the tests create and delete. The requirements check reads the "IE" value under
// the first path and looks for the third key for the codec row. The previous-installation check
// reads "DisplayVersion" under the last path.
const char* const kVersionVector = "Software\\Microsoft\\Internet Explorer\\Version Vector";
const char* const kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char* const kKLite = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KLiteCodecPack_is1";
const char* const kAppEntry = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvana II";

// The first-column label of each of the eight rows of Sys, in row order; row 5 is the DirectX row.
const char* const kItems[8] = {"screen width", "screen height", "screen colors",
                               "Windows system", "Memory", "directX version", "IE version",
                               "Codecs pack"};

// SetUp replaces the message box with a recorder that answers IDOK, so no box appears during a
// test and tests can check every text that would have been shown.
class FormTest : public ::testing::Test {
protected:
    std::vector<std::string> boxes;
    void SetUp() override {
        MessageBoxSeam = [this](HWND, const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return IDOK;
        };
        LetWineDxDiagAnswer();
    }
};

// ------------------------------------------------------------ requirements rows

struct RowCase {
    const char* name;
    // The defaults sit exactly at each minimum the check accepts, so the "AllAtTheirBounds" case
    // passes every row.
    DWORD width = 1024, height = 768, bits = 32;
    // NT 6.1 workstation, which the check labels "Win7".
    TOsVersion os{VER_PLATFORM_WIN32_NT, 6, 1, VER_NT_WORKSTATION};
    // The commit limit in bytes: 1024 MiB, shown as "1024".
    uint32_t commit = 1024u * 1048576u;
    const char* ie = "6.0000";          // null: no "Version Vector" key
    bool klite = true;
    // expected Value texts of rows 0 to 4 and 6, and the Status texts of
    // every row ("" stands for "OK")
    std::array<const char*, 8> values{"1024", "768", "32bpp", "Win7", "1024", nullptr, "6.0000",
                                      "K-Lite Codec Pack"};
    // Expected status texts; the DirectX entry is left empty because that row depends on the real
    // provider.
    std::array<const char*, 8> failed{"", "", "", "", "", "", "", ""};
    // The flags the check is expected to leave set.
    bool problems = false, codecMissing = false;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

// Builds a case with every default and only the given name.
RowCase Case(const char* name) {
    RowCase c;
    c.name = name;
    return c;
}

// Most cases change one figure from the defaults and adjust only that row's expected value and
// status; "SeveralFailing" changes several at once.
std::vector<RowCase> RowCases() {
    std::vector<RowCase> v;
    v.push_back(Case("AllAtTheirBounds"));
    {
        RowCase c = Case("Width1023");
        c.width = 1023, c.values[0] = "1023", c.failed[0] = "MINIMUM 1024", c.problems = true;
        v.push_back(c);
    }
    {
        RowCase c = Case("Height767");
        c.height = 767, c.values[1] = "767", c.failed[1] = "MINIMUM 768", c.problems = true;
        v.push_back(c);
    }
    {
        RowCase c = Case("Bpp24");
        c.bits = 24, c.values[2] = "24bpp", c.failed[2] = "MINIMUM 32bit", c.problems = true;
        v.push_back(c);
    }
    {
        RowCase c = Case("Bpp16");
        c.bits = 16, c.values[2] = "16bpp", c.failed[2] = "MINIMUM 32bit", c.problems = true;
        v.push_back(c);
    }
    {
        // 1073741823 bytes divided by 1048576 truncates to 1023, and that row still passes.
        RowCase c = Case("Memory1023MBPasses");   // truncated: just under 1024 MB
        c.commit = 1024u * 1048576u - 1, c.values[4] = "1023";
        v.push_back(c);
    }
    {
        RowCase c = Case("Memory1022MBFails");
        // 1072693247 bytes truncate to 1022, which fails with "MINIMUM 1024MB".
        c.commit = 1023u * 1048576u - 1, c.values[4] = "1022", c.failed[4] = "MINIMUM 1024MB";
        c.problems = true;
        v.push_back(c);
    }
    {
        RowCase c = Case("Memory4095MB");
        // The largest 32-bit commit, 4294967295 bytes, truncates to 4095 MB without overflow.
        c.commit = 0xFFFFFFFFu, c.values[4] = "4095";
        v.push_back(c);
    }
    // Each entry gives the version figures, the label expected in the Windows row, and whether
    // that row fails. Version 6.0 is labelled "Vista" on a workstation but "Win7" on a server, and
    // both 5.2 and 10.0 are labelled "other" and fail.
    struct Os { const char* name; TOsVersion os; const char* cls; bool fails; };
    const Os oses[] = {
        {"Windows50", {VER_PLATFORM_WIN32_NT, 5, 0, VER_NT_WORKSTATION}, "2000", false},
        {"Windows51", {VER_PLATFORM_WIN32_NT, 5, 1, VER_NT_WORKSTATION}, "XP", false},
        {"Windows52", {VER_PLATFORM_WIN32_NT, 5, 2, VER_NT_SERVER}, "other", true},
        {"Windows60Workstation", {VER_PLATFORM_WIN32_NT, 6, 0, VER_NT_WORKSTATION}, "Vista", false},
        {"Windows60Server", {VER_PLATFORM_WIN32_NT, 6, 0, VER_NT_SERVER}, "Win7", false},
        {"Windows61", {VER_PLATFORM_WIN32_NT, 6, 1, VER_NT_WORKSTATION}, "Win7", false},
        {"Windows100", {VER_PLATFORM_WIN32_NT, 10, 0, VER_NT_WORKSTATION}, "other", true},
    };
    for (const Os& o : oses) {
        RowCase c = Case(o.name);
        c.os = o.os, c.values[3] = o.cls;
        if (o.fails) {
            c.failed[3] = "neek 7/Vista/XP/2k";
            c.problems = true;
        }
        v.push_back(c);
    }
    {
        RowCase c = Case("IE5");
        c.ie = "5.0000", c.values[6] = "5.0000", c.failed[6] = "MINIMUM 6.0", c.problems = true;
        v.push_back(c);
    }
    {
        // Without the "Version Vector" key, the value reads "unknown" and fails the 6.0 minimum.
        RowCase c = Case("IEKeyMissing");
        c.ie = nullptr, c.values[6] = "unknown", c.failed[6] = "MINIMUM 6.0", c.problems = true;
        v.push_back(c);
    }
    {
        // A missing codec pack fails only its own row: codecMissing is set, problems stays false,
        // and the row's value still shows the pack name.
        RowCase c = Case("OnlyTheCodecPackMissing");
        c.klite = false, c.failed[7] = "not installed", c.codecMissing = true;
        v.push_back(c);
    }
    {
        RowCase c = Case("SeveralFailing");
        c.width = 800, c.height = 600, c.bits = 16, c.commit = 512u * 1048576u, c.ie = "5.5";
        c.klite = false;
        c.values = {"800", "600", "16bpp", "Win7", "512", nullptr, "5.5", "K-Lite Codec Pack"};
        c.failed = {"MINIMUM 1024", "MINIMUM 768", "MINIMUM 32bit", "", "MINIMUM 1024MB", "",
                    "MINIMUM 6.0", "not installed"};
        c.problems = true, c.codecMissing = true;
        v.push_back(c);
    }
    return v;
}

class Rows : public FormTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(Rows, ValueAndStatusOfEveryRow) {
    const RowCase& c = GetParam();
    // Removes both keys first so no key left from an earlier case changes this one. The cleanup
    // objects then remove whatever this case creates.
    RegDeleteTreeHKLM(kVersionVector);
    RegDeleteTreeHKLM(kKLite);
    TRegKeyCleanup ieCleanup(kVersionVector), kliteCleanup(kKLite);
    if (c.ie)
        RegSetString(kVersionVector, "IE", c.ie);
    if (c.klite)
        RegCreateKeyHKLM(kKLite);

    // While the guard lives, the check reads these display, version and commit figures instead of
    // the machine's.
    TFakeFigures figures;
    figures.Mode = {c.width, c.height, c.bits};
    figures.Os = c.os;
    figures.Commit = c.commit;
    TFiguresGuard guard(figures);

    TM form("setup.exe /i");
    ASSERT_NE(form.Sys, nullptr);
    ASSERT_EQ(form.Sys->Count(), 8);
    // Both flags start true, so a case expecting false passes only if the check itself lowers
    // them.
    bool problems = true, codecMissing = true;   // the check starts from false
    form.CheckSystemRequirements(problems, codecMissing);

    for (int row = 0; row < 8; ++row) {
        SCOPED_TRACE(kItems[row]);
        EXPECT_EQ(form.Sys->Cell(row, 0), kItems[row]);
        if (c.values[row]) {
            EXPECT_EQ(form.Sys->Cell(row, 1), c.values[row]);
        }
        // An empty expected text stands for the status "OK".
        std::string status = *c.failed[row] ? c.failed[row] : "OK";
        EXPECT_EQ(form.Sys->Cell(row, 2), status);
    }
    // the DirectX row of this machine (the provider answers 9.0c)
    EXPECT_EQ(form.Sys->Cell(5, 1), "9.0c");
    EXPECT_EQ(problems, c.problems);
    EXPECT_EQ(codecMissing, c.codecMissing);
    // The check must show no message box, whatever rows fail.
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Figures, Rows, ::testing::ValuesIn(RowCases()),
                         [](const ::testing::TestParamInfo<RowCase>& info) {
                             return std::string(info.param.name);
                         });

// Every other figure passes, so only the DirectX row fails, with the text "not installed ?".
// problems is raised, and codecMissing, which started true, ends false.
TEST_F(FormTest, NoDirectXFoundFailsItsRow) {
    TDxDiagProviderRemoved noProvider;
    ASSERT_TRUE(noProvider.Removed());
    TTestSystemDir dir;   // empty system directory
    RegSetString(kVersionVector, "IE", "6.0000");
    RegCreateKeyHKLM(kKLite);
    TRegKeyCleanup ieCleanup(kVersionVector), kliteCleanup(kKLite);
    TFakeFigures figures;
    figures.Mode = {1280, 1024, 32};
    figures.Os = {VER_PLATFORM_WIN32_NT, 6, 1, VER_NT_WORKSTATION};
    figures.Commit = 2048u * 1048576u;
    figures.SystemDir = dir.Path();
    TFiguresGuard guard(figures);

    TM form("setup.exe /i");
    bool problems = false, codecMissing = true;
    form.CheckSystemRequirements(problems, codecMissing);
    EXPECT_EQ(form.Sys->Cell(5, 1), "not installed ?");
    EXPECT_EQ(form.Sys->Cell(5, 2), "MINIMUM 9.0");
    for (int row : {0, 1, 2, 3, 4, 6, 7})
        EXPECT_EQ(form.Sys->Cell(row, 2), "OK") << kItems[row];
    EXPECT_TRUE(problems);
    EXPECT_FALSE(codecMissing);
}

// The real display and system figures apply here; only the DirectX row is checked. 7.0a from the
// file rules is below the 9.0 minimum.
TEST_F(FormTest, DirectXFromTheFileRulesWhenTheProviderIsMissing) {
    TDxDiagProviderRemoved noProvider;
    ASSERT_TRUE(noProvider.Removed());
    TTestSystemDir dir;
    dir.AddFixture("ddraw700", "ddraw.dll");
    dir.AddFixture("dinput716", "dinput.dll");
    TM form("setup.exe /i");
    bool problems = false, codecMissing = false;
    form.CheckSystemRequirements(problems, codecMissing);
    EXPECT_EQ(form.Sys->Cell(5, 1), "7.0a");
    EXPECT_EQ(form.Sys->Cell(5, 2), "MINIMUM 9.0");
    EXPECT_TRUE(problems);
}

// A failing status writes the text and raises the flag; a passing status writes "OK" and leaves
// the flag as it was.
TEST_F(FormTest, SetRowStatusNeverLowersTheFlag) {
    TM form("setup.exe /i");
    bool flag = false;
    form.SetRowStatus(flag, 3, "failure text", false);
    EXPECT_EQ(form.Sys->Cell(3, 2), "OK");
    EXPECT_FALSE(flag);
    form.SetRowStatus(flag, 3, "failure text", true);
    EXPECT_EQ(form.Sys->Cell(3, 2), "failure text");
    EXPECT_TRUE(flag);
    form.SetRowStatus(flag, 4, "other text", false);
    EXPECT_EQ(form.Sys->Cell(4, 2), "OK");
    EXPECT_TRUE(flag);
    // the other columns stay as they are
    EXPECT_EQ(form.Sys->Cell(3, 0), "Windows system");
}

// Compares each value with the same real figures the form read, so the test holds on any display.
// Memory is the commit limit in whole MB, truncated.
TEST_F(FormTest, ThisMachineAsWineReportsIt) {
    TM form("setup.exe /i");
    bool problems = false, codecMissing = false;
    form.CheckSystemRequirements(problems, codecMissing);
    for (int row = 0; row < 8; ++row)
        std::printf("%-16s | %-18s | %s\n", form.Sys->Cell(row, 0).c_str(),
                    form.Sys->Cell(row, 1).c_str(), form.Sys->Cell(row, 2).c_str());
    std::printf("SysProblems %d, CodecMissing %d\n", problems, codecMissing);
    ISystemFigures& real = RealSystemFigures();
    TDisplayMode mode = real.DisplayMode();
    EXPECT_EQ(form.Sys->Cell(0, 1), std::to_string(mode.Width));
    EXPECT_EQ(form.Sys->Cell(1, 1), std::to_string(mode.Height));
    EXPECT_EQ(form.Sys->Cell(2, 1), std::to_string(mode.BitsPerPixel) + "bpp");
    EXPECT_EQ(form.Sys->Cell(3, 1), WindowsClass(real.OsVersion()));
    EXPECT_EQ(form.Sys->Cell(4, 1), std::to_string(real.CommitLimit() / 1048576u));
    EXPECT_EQ(form.Sys->Cell(5, 1), "9.0c");
    // The codec row's value is the pack name whether or not the pack is installed; only its status
    // shows whether it is missing.
    EXPECT_EQ(form.Sys->Cell(7, 1), "K-Lite Codec Pack");
    for (int row = 0; row < 8; ++row)
        EXPECT_FALSE(form.Sys->Cell(row, 2).empty()) << kItems[row];
    EXPECT_TRUE(codecMissing);   // a clean prefix has no codec pack
}

// ------------------------------------------------------------ previous installation

struct VersionCase {
    // The numbers expected after parsing, where -1 means not set, and the expected return value.
    const char* text;
    int major, minor, build;
    bool parsed;
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

// Builds "V", the case index, "_" and the text with every non-alphanumeric character replaced by
// "_". The index keeps names unique and gives the empty text a name: "2.1.3" at index 0 becomes
// "V0_2_1_3".
std::string VersionName(const ::testing::TestParamInfo<VersionCase>& info) {
    std::string n = "V" + std::to_string(info.index) + "_";
    for (const char* p = info.param.text; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

class VersionParse : public FormTest, public ::testing::WithParamInterface<VersionCase> {};

// The numbers start at 99, yet failed cases expect -1, so parsing first resets all three. "2.12."
// expects 2, 12 and -1, so parsing stops at the empty tail. PrevVersion must come back unchanged.
TEST_P(VersionParse, ReadsThreeNumbersLikeStrtol) {
    const VersionCase& c = GetParam();
    TM form("setup.exe /i");
    form.PrevVersion = c.text;
    form.PrevMajor = form.PrevMinor = form.PrevBuild = 99;
    EXPECT_EQ(form.ParseInstalledVersion(), c.parsed);
    EXPECT_EQ(form.PrevMajor, c.major);
    EXPECT_EQ(form.PrevMinor, c.minor);
    EXPECT_EQ(form.PrevBuild, c.build);
    EXPECT_EQ(form.PrevVersion, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, VersionParse,
    ::testing::Values(VersionCase{"2.1.3", 2, 1, 3, true},
                      VersionCase{"2.10.15", 2, 10, 15, true},
                      VersionCase{"2.0.3", 2, 0, 3, true},
                      VersionCase{"2.1.0", 2, 1, 0, true},
                      VersionCase{"2.1", -1, -1, -1, false},      // under 5 characters
                      VersionCase{"2.1.", -1, -1, -1, false},
                      VersionCase{"2.1.x", 2, 1, 0, true},        // no digits: 0
                      VersionCase{"", -1, -1, -1, false},
                      VersionCase{"22.1", -1, -1, -1, false},
                      VersionCase{"2.12.", 2, 12, -1, false},     // empty tail
                      VersionCase{"10.1", -1, -1, -1, false},
                      VersionCase{"2.123", 2, 0, 123, true},      // no second dot
                      VersionCase{"12345", 0, 0, 12345, true},    // no dot at all
                      VersionCase{"2..35", 2, 0, 35, true},
                      VersionCase{" 2. 1. 3", 2, 1, 3, true},     // blanks skipped
                      VersionCase{"2.1.3 beta", 2, 1, 3, true},
                      VersionCase{"2.1.3.4", 2, 1, 3, true},
                      VersionCase{"-1.2.3", -1, 2, 3, false},     // a number read as -1
                      VersionCase{"+3.4.5", 3, 4, 5, true}),
    VersionName);

// PrevVersion starts as "left over" and must be cleared. The label stays hidden with only its base
// caption, and the lookup must not create the key.
TEST_F(FormTest, NoUninstallEntryMeansNothingInstalled) {
    RegDeleteTreeHKLM(kAppEntry);
    TM form("setup.exe /i");
    form.PrevVersion = "left over";
    EXPECT_FALSE(form.DetectPreviousInstallation());
    EXPECT_EQ(form.PrevVersion, "");
    EXPECT_FALSE(form.PrevInstalled);
    EXPECT_FALSE(form.Label24->Visible());
    EXPECT_EQ(form.Label24->Caption(), "Detected installed version: ");
    EXPECT_FALSE(RegKeyExists(kAppEntry));   // never created
}

struct EntryCase {
    const char* name;
    // How "DisplayVersion" is stored, or NoValue for no value at all.
    enum { NoValue, String, Dword, Binary } kind;
    const char* value;
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class UnusableEntry : public FormTest, public ::testing::WithParamInterface<EntryCase> {};

// A "DisplayName" is present in every case, yet a missing, empty, number or binary
// "DisplayVersion" still counts as nothing installed. Only a non-empty string value is taken as an
// installation.
TEST_P(UnusableEntry, CountsAsNothingInstalled) {
    const EntryCase& c = GetParam();
    TRegKeyCleanup cleanup(kAppEntry);
    RegSetString(kAppEntry, "DisplayName", "Corvana II");
    switch (c.kind) {
    case EntryCase::NoValue: break;
    case EntryCase::String: RegSetString(kAppEntry, "DisplayVersion", c.value); break;
    case EntryCase::Dword: RegSetDword(kAppEntry, "DisplayVersion", 0x020103); break;
    case EntryCase::Binary: RegSetBinary(kAppEntry, "DisplayVersion", "2.1.3"); break;
    }
    TM form("setup.exe /i");
    EXPECT_FALSE(form.DetectPreviousInstallation());
    EXPECT_EQ(form.PrevVersion, "");
    EXPECT_FALSE(form.PrevInstalled);
    EXPECT_FALSE(form.Label24->Visible());
    EXPECT_EQ(form.Label24->Caption(), "Detected installed version: ");
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Entries, UnusableEntry,
                         ::testing::Values(EntryCase{"ValueMissing", EntryCase::NoValue, nullptr},
                                           EntryCase{"ValueEmpty", EntryCase::String, ""},
                                           EntryCase{"ValueIsNumber", EntryCase::Dword, nullptr},
                                           EntryCase{"ValueIsBinary", EntryCase::Binary, nullptr}),
                         [](const ::testing::TestParamInfo<EntryCase>& info) {
                             return std::string(info.param.name);
                         });

class InstalledVersion : public FormTest, public ::testing::WithParamInterface<VersionCase> {};

// Any non-empty version string counts as installed, even one that does not parse: "2.1" returns
// true and sets PrevInstalled while its numbers stay -1. The label then shows the text after its
// fixed prefix.
TEST_P(InstalledVersion, FoundShowsLabelAndSetsNumbers) {
    const VersionCase& c = GetParam();
    TRegKeyCleanup cleanup(kAppEntry);
    RegSetString(kAppEntry, "DisplayVersion", c.text);
    TM form("setup.exe /i");
    ASSERT_FALSE(form.Label24->Visible());
    EXPECT_TRUE(form.DetectPreviousInstallation());
    EXPECT_EQ(form.PrevVersion, c.text);
    EXPECT_TRUE(form.PrevInstalled);
    EXPECT_EQ(form.PrevMajor, c.major);
    EXPECT_EQ(form.PrevMinor, c.minor);
    EXPECT_EQ(form.PrevBuild, c.build);
    EXPECT_TRUE(form.Label24->Visible());
    EXPECT_EQ(form.Label24->Caption(), std::string("Detected installed version: ") + c.text);
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Registry, InstalledVersion,
                         ::testing::Values(VersionCase{"2.1.3", 2, 1, 3, true},
                                           VersionCase{"2.10.15", 2, 10, 15, true},
                                           VersionCase{"2.0.3", 2, 0, 3, true},
                                           VersionCase{"2.1.0", 2, 1, 0, true},
                                           VersionCase{"2.1", -1, -1, -1, false},
                                           VersionCase{"2.1.x", 2, 1, 0, true},
                                           VersionCase{"9.9.9", 9, 9, 9, true}),
                         VersionName);

// Step 0 of the wizard with an earlier installation: what the detection
// finds in the registry decides between "Update" and the request to
// uninstall first.
struct StepCase {
    const char* version;
    bool update;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.version; }

class StepZero : public FormTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepZero, DetectionDecidesUpdateOrCleanInstallation) {
    const StepCase& c = GetParam();
    TRegKeyCleanup cleanup(kAppEntry);
    RegSetString(kAppEntry, "DisplayVersion", c.version);
    TM form("setup.exe /i");
    form.ShowPage(form.Pg1);
    form.Btn1->SetVisible(false);
    form.ShowCheckResult(form.DetectPreviousInstallation());
    EXPECT_EQ(form.ActivePage(), form.Pg2);
    EXPECT_EQ(form.Step, 5);
    EXPECT_TRUE(form.Label24->Visible());
    if (c.update) {
        EXPECT_TRUE(form.Btn1->Visible());
        EXPECT_EQ(form.Btn1->Caption(), "Update");
        EXPECT_TRUE(boxes.empty());
    } else {
        EXPECT_FALSE(form.Btn1->Visible());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], std::string("Previous version detected.\nThis version need clean "
                                        "installation.\nPlease uninstall version ") +
                                c.version + " first.");
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, StepZero,
                         ::testing::Values(StepCase{"2.1.3", true}, StepCase{"2.10.15", true},
                                           StepCase{"9.9.9", true}, StepCase{"2.0.3", false},
                                           StepCase{"2.1.0", false}, StepCase{"2.1", false},
                                           StepCase{"2.1.x", false}),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                             // The test name is "V" plus the version with dots turned into "_";
                             // for example "2.1.x" becomes "V2_1_x".
                             std::string n = std::string("V") + info.param.version;
                             for (char& ch : n)
                                 if (ch == '.')
                                     ch = '_';
                             return n;
                         });

} // namespace
