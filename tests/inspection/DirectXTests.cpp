// DirectX detection: the file rules on built files with chosen versions, the
// diagnostics provider of the machine and a provider made up by the test,
// the packed value and the text.
#include <gtest/gtest.h>

#include <dxdiag.h>
#include <oleauto.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "InspectionTestSupport.h"
#include "inspection/DirectX.h"
#include "inspection/THelp.h"

namespace {

// Formats a value as at least six upper-case hex digits with leading zeros, so packed versions
// compare as text and show readably when a check fails; for example 0x90003 becomes "090003".
// Sixteen bytes hold the eight digits of any 32-bit value plus the terminating zero.
std::string Hex(DWORD v) {
    char b[16];
    std::snprintf(b, sizeof b, "%06lX", static_cast<unsigned long>(v));
    return b;
}

// ------------------------------------------------------------ version numbers

TEST(Version64, MakeVersionPacksFourParts) {
    // Each part takes 16 bits, with the first part highest: 4 goes to bits 48 to 63, 7 to bits 32
    // to 47, 0 to bits 16 to 31, and 700 (0x02BC) to bits 0 to 15.
    EXPECT_EQ(MakeVersion64(4, 7, 0, 700), 0x000400070000'02BCull);
    // Four parts of 0xFFFF fill all 64 bits, which shows that no part is masked short or overlaps
    // its neighbour.
    EXPECT_EQ(MakeVersion64(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF), ~0ull);
    EXPECT_EQ(MakeVersion64(0, 0, 0, 0), 0ull);
}

// Each row is also checked with its operands swapped, so the comparison must be antisymmetric: 1
// one way and -1 the other, or 0 both ways.
TEST(Version64, CompareIsUnsignedHighThenLow) {
    struct Case { ULONGLONG a, b; int expected; };
    const Case cases[] = {
        {MakeVersion64(4, 7, 0, 700), MakeVersion64(4, 7, 0, 700), 0},
        {MakeVersion64(4, 7, 0, 701), MakeVersion64(4, 7, 0, 700), 1},
        {MakeVersion64(4, 7, 0, 699), MakeVersion64(4, 7, 0, 700), -1},
        // the high half decides before the low half
        {MakeVersion64(5, 0, 0, 0), MakeVersion64(4, 9, 0xFFFF, 0xFFFF), 1},
        {MakeVersion64(4, 6, 0xFFFF, 0xFFFF), MakeVersion64(4, 7, 0, 0), -1},
        // top bits set: compared as unsigned, not signed
        {MakeVersion64(0x8000, 0, 0, 0), MakeVersion64(0x7FFF, 0, 0, 0), 1},
        {MakeVersion64(1, 0, 0x8000, 0), MakeVersion64(1, 0, 0x7FFF, 0xFFFF), 1},
        {MakeVersion64(1, 0, 0, 0), MakeVersion64(1, 0, 0xFFFF, 0), -1},
    };
    for (const Case& c : cases) {
        // std::hex prints both packed values in hex when a row fails, so the four parts can be
        // read off directly.
        EXPECT_EQ(CompareVersion64(c.a, c.b), c.expected) << std::hex << c.a << " vs " << c.b;
        EXPECT_EQ(CompareVersion64(c.b, c.a), -c.expected);
    }
}

// ------------------------------------------------------------ ReadFileVersion

TEST(ReadFileVersion, ReadsTheFixedFileVersionOfABuiltFile) {
    // The fixture file is placed under the name "ddraw.dll" in the test's own directory, and its
    // version resource must read back as 4.7.0.700.
    TTestSystemDir dir;
    dir.AddFixture("ddraw700", "ddraw.dll");
    ULONGLONG version = 0;
    EXPECT_EQ(ReadFileVersion((dir.Path() + "\\ddraw.dll").c_str(), &version), 0);
    EXPECT_EQ(version, MakeVersion64(4, 7, 0, 700));
}

// The version starts as 0x1234 and is checked only at the end, which shows that none of the four
// failing calls writes to it.
TEST(ReadFileVersion, Failures) {
    TTestSystemDir dir;
    dir.AddPlainFile("plain.dll", "no version resource here");
    ULONGLONG version = 0x1234;
    // A null path or a null output is rejected with E_INVALIDARG before any file is opened, even
    // when the file exists. A missing file and a file with no version resource both give E_FAIL.
    EXPECT_EQ(ReadFileVersion(nullptr, &version), E_INVALIDARG);
    EXPECT_EQ(ReadFileVersion((dir.Path() + "\\plain.dll").c_str(), nullptr), E_INVALIDARG);
    EXPECT_EQ(ReadFileVersion((dir.Path() + "\\missing.dll").c_str(), &version), E_FAIL);
    EXPECT_EQ(ReadFileVersion((dir.Path() + "\\plain.dll").c_str(), &version), E_FAIL);
    EXPECT_EQ(version, 0x1234u);
}

// ------------------------------------------------------------ file rules

struct FileCase {
    const char* name;
    // Each pair copies one built fixture into the test directory under the given file name, and
    // the rules then read that file's version.
    std::vector<std::pair<const char*, const char*>> files;  // fixture, file name
    // The DirectX major and minor numbers expected from the rules.
    DWORD major, minor;
    // The expected letter, where a blank means no letter.
    char letter;
};

// Lets gtest name a failing parameter by its case name instead of printing its raw bytes.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class FileRules : public ::testing::TestWithParam<FileCase> {};

// The outputs start as 77, 77 and '?', so a case passes only if the query writes every output. The
// "None" case shows that when no rule matches, the query writes 0, 0 and a blank.
TEST_P(FileRules, LastMatchingRuleDecides) {
    const FileCase& c = GetParam();
    TTestSystemDir dir;
    for (const auto& f : c.files)
        dir.AddFixture(f.first, f.second);
    DWORD major = 77, minor = 77;
    char letter = '?';
    EXPECT_EQ(QueryDirectXByFileVersions(&major, &minor, &letter), 0);
    EXPECT_EQ(major, c.major);
    EXPECT_EQ(minor, c.minor);
    EXPECT_EQ(letter, c.letter);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileRules,
    ::testing::Values(
        FileCase{"None", {}, 0, 0, ' '},
        FileCase{"D3d9Alone", {{"d3d9", "d3d9.dll"}}, 9, 0, ' '},
        FileCase{"D3d9WinsOverOlderFiles",
                 {{"ddraw700", "ddraw.dll"}, {"dinput716", "dinput.dll"}, {"d3d9", "d3d9.dll"}},
                 9, 0, ' '},
        FileCase{"Ddraw700", {{"ddraw700", "ddraw.dll"}}, 7, 0, ' '},
        FileCase{"Ddraw699IsBelowTheDdraw700Rule", {{"ddraw699", "ddraw.dll"}}, 6, 1, ' '},
        FileCase{"Ddraw700WithDinput716", {{"ddraw700", "ddraw.dll"}, {"dinput716", "dinput.dll"}},
                 7, 0, 'a'},
        FileCase{"DdrawFirstPart5UsesThe5xThreshold", {{"ddraw5", "ddraw.dll"}}, 8, 0, ' '},
        // first part 6: every ddraw rule with a single 4.x threshold matches
        // (up to 7.0); the 8.0 rule, which has thresholds only for first
        // parts 4 and 5, does not
        FileCase{"DdrawFirstPart6", {{"ddraw6", "ddraw.dll"}}, 7, 0, ' '},
        FileCase{"D3d8FirstPart6MatchesNeitherD3d8Rule",
                 {{"ddraw700", "ddraw.dll"}, {"d3d8v6", "d3d8.dll"}}, 7, 0, ' '},
        FileCase{"D3d8At5xThresholdOfThe81Rule", {{"d3d8v5", "d3d8.dll"}}, 8, 1, ' '},
        FileCase{"D3d8At4xThresholdOfThe81aRule", {{"d3d8v4a", "d3d8.dll"}}, 8, 1, 'a'},
        FileCase{"Mpg2splt", {{"mpg2splt", "mpg2splt.ax"}}, 8, 1, 'b'},
        FileCase{"DpnetAt5xThreshold", {{"mpg2splt", "mpg2splt.ax"}, {"dpnet5", "dpnet.dll"}},
                 8, 2, ' '},
        FileCase{"DpnetBelow5xThreshold",
                 {{"mpg2splt", "mpg2splt.ax"}, {"dpnet5low", "dpnet.dll"}}, 8, 1, 'b'}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// The d3d9.dll here has no version resource, and the result stays at ddraw's 7.0, so even a rule
// with no version threshold needs the version to be readable.
TEST(FileRulesMore, AFileWithoutVersionDoesNotMatchEvenTheAnyVersionD3d9Rule) {
    TTestSystemDir dir;
    dir.AddFixture("ddraw700", "ddraw.dll");
    dir.AddPlainFile("d3d9.dll", "not a library");
    DWORD major = 0, minor = 0;
    char letter = 0;
    EXPECT_EQ(QueryDirectXByFileVersions(&major, &minor, &letter), 0);
    EXPECT_EQ(major, 7u);
    EXPECT_EQ(minor, 0u);
    EXPECT_EQ(letter, ' ');
}

// While the guard lives, the query sees the fake figures, which make the system directory lookup
// fail. The outputs start as 5, 5 and 'x' and come back as 0, 0 and a blank, and the query still
// returns 0 instead of an error.
TEST(FileRulesMore, FailingSystemDirectoryGivesZeroAndStillSucceeds) {
    TFakeFigures figures;
    figures.SystemDirFails = true;
    TFiguresGuard guard(figures);
    DWORD major = 5, minor = 5;
    char letter = 'x';
    EXPECT_EQ(QueryDirectXByFileVersions(&major, &minor, &letter), 0);
    EXPECT_EQ(major, 0u);
    EXPECT_EQ(minor, 0u);
    EXPECT_EQ(letter, ' ');
    // and the outputs are optional
    EXPECT_EQ(QueryDirectXByFileVersions(nullptr, nullptr, nullptr), 0);
}

// Runs the rules on this machine's real system directory, prints what they find, and expects 9.
TEST(FileRulesMore, RealSystemDirectoryOfThisMachine) {
    DWORD major = 0, minor = 0;
    char letter = 0;
    EXPECT_EQ(QueryDirectXByFileVersions(&major, &minor, &letter), 0);
    std::printf("file rules on the real system directory: %lu.%lu'%c'\n",
                static_cast<unsigned long>(major), static_cast<unsigned long>(minor), letter);
    // Wine ships a d3d9.dll with a version resource.
    EXPECT_EQ(major, 9u);
}

// ------------------------------------------------------------ formatting

TEST(FormatDirectXVersion, PackedValueAndText) {
    // length is the buffer size passed to the formatter. packed holds the major in bits 16 and up,
    // the minor in bits 8 to 15, and the letter's number in the low byte, where 'a' is 1. So 8.1b
    // gives 0x080102, 'z' gives 0x1A, and 11 gives 0x0B in the top byte.
    struct Case { DWORD major, minor; char letter; int length; DWORD packed; const char* text; };
    const Case cases[] = {
        {9, 0, 'c', 10, 0x090003, "9.0c"},
        {9, 0, 'C', 10, 0x090003, "9.0c"},   // upper case is lowered
        {9, 0, ' ', 10, 0x090000, "9.0"},    // blank letter
        {9, 0, '\0', 10, 0x090000, "9.0"},   // empty letter text from the provider
        {8, 1, 'b', 10, 0x080102, "8.1b"},
        {7, 0, 'a', 10, 0x070001, "7.0a"},
        {6, 1, 'z', 10, 0x06011A, "6.1z"},
        {9, 0, 'c', 4, 0x090003, "9.0"},     // three characters and the zero
        {9, 0, 'c', 1, 0x090003, ""},
        {9, 0, '!', 10, 0x090000, "9.0!"},   // not a letter: number 0
        {11, 0, ' ', 10, 0x0B0000, "11.0"},
    };
    for (const Case& c : cases) {
        DWORD packed = 0;
        char text[12];
        // Fills the whole buffer with 'X' first, so any byte the formatter writes past its given
        // length shows up as a changed sentinel.
        std::memset(text, 'X', sizeof text);
        FormatDirectXVersion(c.major, c.minor, c.letter, &packed, text, c.length);
        EXPECT_EQ(Hex(packed), Hex(c.packed)) << c.text;
        EXPECT_STREQ(text, c.text);
        // text has 12 bytes and length is at most 10, so text[length] is always inside the buffer
        // and must still be 'X'.
        EXPECT_EQ(text[c.length], 'X') << "wrote beyond the given length: " << c.text;
    }
}

// ------------------------------------------------------------ the real provider

TEST(Diagnostics, RealProviderAnswers) {
    LetWineDxDiagAnswer();
    // minor starts as 77, so the expected 0 proves the query wrote it.
    DWORD major = 0, minor = 77;
    char letter = 0;
    // ASSERT stops the test here if the query fails, so the printout and checks below never run on
    // values that were not written.
    ASSERT_EQ(QueryDirectXByDiagnostics(&major, &minor, &letter), 0);
    std::printf("diagnostics provider: %lu.%lu '%c'\n", static_cast<unsigned long>(major),
                static_cast<unsigned long>(minor), letter);
    EXPECT_EQ(major, 9u);
    EXPECT_EQ(minor, 0u);
    EXPECT_EQ(letter, 'c');
}

// The first CoInitializeEx must return S_OK, which shows this thread had no COM before. S_FALSE
// after the query shows that COM is still initialised exactly once. The two CoUninitialize calls
// balance the two successful initialisations, since S_FALSE must be balanced as well.
TEST(Diagnostics, ComStaysUsableAndBalancedInAnApartment) {
    LetWineDxDiagAnswer();
    // The form runs in a single-threaded apartment: the query's own
    // initialisation answers "already initialised" and is balanced.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    DWORD packed = 0;
    char text[10] = {};
    // Ten bytes leave room for "9.0c" and its terminating zero.
    EXPECT_EQ(GetDirectXVersion(&packed, text, sizeof text), 0);
    EXPECT_EQ(Hex(packed), "090003");
    EXPECT_STREQ(text, "9.0c");
    // still initialised exactly once: one more CoInitialize says S_FALSE
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    CoUninitialize();
    CoUninitialize();
}

TEST(Diagnostics, GetDirectXVersionWithoutApartmentAndOptionalOutputs) {
    LetWineDxDiagAnswer();
    DWORD packed = 0;
    char text[4];
    // Four bytes hold only "9.0" and the zero, so the letter is dropped from the text while the
    // packed value keeps it as 3.
    EXPECT_EQ(GetDirectXVersion(&packed, text, sizeof text), 0);
    EXPECT_EQ(Hex(packed), "090003");
    EXPECT_STREQ(text, "9.0");
    // Null outputs with length 0 still succeed, and a one-byte buffer receives only the
    // terminating zero.
    EXPECT_EQ(GetDirectXVersion(nullptr, nullptr, 0), 0);
    char one[1] = {'X'};
    EXPECT_EQ(GetDirectXVersion(nullptr, one, 1), 0);
    EXPECT_EQ(one[0], '\0');
    // COM was balanced: this thread is not initialised any more
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    CoUninitialize();
}

TEST(Diagnostics, NoProviderFallsBackToTheFiles) {
    // The test is meaningful only if the provider really is gone, which Removed confirms before
    // anything else runs.
    TDxDiagProviderRemoved noProvider;
    ASSERT_TRUE(noProvider.Removed());
    DWORD major = 0, minor = 0;
    char letter = 0;
    // With no provider, the diagnostics query fails with E_FAIL. The three blocks below show
    // GetDirectXVersion still returning 0 and taking its answer from the file rules.
    EXPECT_EQ(QueryDirectXByDiagnostics(&major, &minor, &letter), E_FAIL);

    {   // d3d9.dll decides, whatever ddraw.dll says
        TTestSystemDir dir;
        dir.AddFixture("ddraw700", "ddraw.dll");
        dir.AddFixture("d3d9", "d3d9.dll");
        DWORD packed = 0;
        char text[10] = {};
        EXPECT_EQ(GetDirectXVersion(&packed, text, sizeof text), 0);
        EXPECT_EQ(Hex(packed), "090000");
        EXPECT_STREQ(text, "9.0");
    }
    {
        TTestSystemDir dir;
        dir.AddFixture("ddraw700", "ddraw.dll");
        dir.AddFixture("dinput716", "dinput.dll");
        DWORD packed = 0;
        char text[10] = {};
        EXPECT_EQ(GetDirectXVersion(&packed, text, sizeof text), 0);
        EXPECT_EQ(Hex(packed), "070001");
        EXPECT_STREQ(text, "7.0a");
    }
    {
        TTestSystemDir dir;  // empty
        // packed starts at 1 and text at "junk", so both must be overwritten: an empty directory
        // gives packed 0 and the text "0.0", not an error.
        DWORD packed = 1;
        char text[10] = "junk";
        EXPECT_EQ(GetDirectXVersion(&packed, text, sizeof text), 0);
        EXPECT_EQ(packed, 0u);
        EXPECT_STREQ(text, "0.0");
    }
}

// ------------------------------------------------------------ a made-up provider

// A container with chosen properties; counts references to check releases.
class FakeContainer : public IDxDiagContainer {
public:
    // Properties by name. The container owns each VARIANT, including any string it holds, and
    // frees them in its destructor.
    std::map<std::wstring, VARIANT> props;
    // Child containers by name. The pointers are not owned; the provider below points them at its
    // own members.
    std::map<std::wstring, FakeContainer*> children;
    // Starts at 1 for the fake's own reference. Release never deletes, so after a query a count of
    // 1 shows that every AddRef was matched by a Release.
    LONG refs = 1;
    std::vector<std::wstring> asked;

    // Frees the string held by any string property; number properties need nothing freed.
    ~FakeContainer() {
        for (auto& p : props)
            VariantClear(&p.second);
    }
    // Clears an existing value before overwriting it, so replacing a string property does not leak
    // the old string. The container then owns the value passed in, which is a shallow copy.
    void Put(const wchar_t* name, const VARIANT& var) {
        auto it = props.find(name);
        if (it != props.end())
            VariantClear(&it->second);
        props[name] = var;
    }
    void SetUi4(const wchar_t* name, ULONG v) {
        VARIANT var;
        VariantInit(&var);
        var.vt = VT_UI4;
        var.ulVal = v;
        Put(name, var);
    }
    // Stores a signed number so tests can offer a property under the wrong type.
    void SetI4(const wchar_t* name, LONG v) {
        VARIANT var;
        VariantInit(&var);
        var.vt = VT_I4;
        var.lVal = v;
        Put(name, var);
    }
    // A null v stores a string-typed VARIANT with a null pointer, which is the null-string case
    // the query must reject.
    void SetString(const wchar_t* name, const wchar_t* v) {
        VARIANT var;
        VariantInit(&var);
        var.vt = VT_BSTR;
        var.bstrVal = v ? SysAllocString(v) : nullptr;
        Put(name, var);
    }

    // Refuses every interface; the query works only through the methods called directly on this
    // object.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // AddRef and Release only move the counter, because the containers are members of a provider
    // on the test's stack and must not be freed.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    // These members are unsupported, so a query that needed them would fail.
    HRESULT STDMETHODCALLTYPE GetNumberOfChildContainers(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumChildContainerNames(DWORD, LPWSTR, DWORD) override {
        return E_NOTIMPL;
    }
    // A missing child gives a null pointer and E_INVALIDARG. A found child gains a reference that
    // the caller must release.
    HRESULT STDMETHODCALLTYPE GetChildContainer(LPCWSTR name, IDxDiagContainer** out) override {
        auto it = children.find(name);
        if (it == children.end()) {
            *out = nullptr;
            return E_INVALIDARG;
        }
        it->second->AddRef();
        *out = it->second;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetNumberOfProps(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumPropNames(DWORD, LPWSTR, DWORD) override { return E_NOTIMPL; }
    // Records each requested name, then fails with E_INVALIDARG for an unknown property. Otherwise
    // it hands out a copy, so the caller can clear its result without freeing the stored value.
    HRESULT STDMETHODCALLTYPE GetProp(LPCWSTR name, VARIANT* out) override {
        asked.push_back(name);
        auto it = props.find(name);
        if (it == props.end())
            return E_INVALIDARG;
        if (it->second.vt == VT_BSTR && it->second.bstrVal == nullptr) {
            out->vt = VT_BSTR;  // a null string, which VariantCopy would not keep
            out->bstrVal = nullptr;
            return S_OK;
        }
        return VariantCopy(out, &it->second);
    }
};

// A provider whose root container has a "DxDiag_SystemInfo" child holding 9, 0 and "c". It records
// the parameter block Initialize receives, and tests change its properties or initResult to steer
// the query.
class FakeProvider : public IDxDiagProvider {
public:
    FakeContainer root, systemInfo;
    // A copy of the block passed to Initialize, kept so tests can check each field.
    DXDIAG_INIT_PARAMS seen{};
    bool initialised = false;
    // The result Initialize returns; setting a failure here simulates a provider that will not
    // start.
    HRESULT initResult = S_OK;

    // The default answers use the expected types: unsigned numbers for the major and minor, and a
    // string for the letter.
    FakeProvider() {
        root.children[L"DxDiag_SystemInfo"] = &systemInfo;
        systemInfo.SetUi4(L"dwDirectXVersionMajor", 9);
        systemInfo.SetUi4(L"dwDirectXVersionMinor", 0);
        systemInfo.SetString(L"szDirectXVersionLetter", L"c");
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed answers: the provider's own references are not counted, only the containers' are.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Initialize(DXDIAG_INIT_PARAMS* params) override {
        seen = *params;
        initialised = true;
        return initResult;
    }
    // Adds a reference to root before handing it out, so the query must release it.
    HRESULT STDMETHODCALLTYPE GetRootContainer(IDxDiagContainer** out) override {
        root.AddRef();
        *out = &root;
        return S_OK;
    }
};

// minor starts as 7, so the expected 0 proves the query wrote it.
TEST(FakeProvider, InitialisesWithTheParameterBlockAndReleasesEverything) {
    FakeProvider provider;
    DWORD major = 0, minor = 7;
    char letter = 0;
    ASSERT_EQ(QueryDirectXFromProvider(&provider, &major, &minor, &letter), 0);
    EXPECT_EQ(major, 9u);
    EXPECT_EQ(minor, 0u);
    EXPECT_EQ(letter, 'c');
    ASSERT_TRUE(provider.initialised);
    EXPECT_EQ(provider.seen.dwSize, 16u);
    EXPECT_EQ(provider.seen.dwDxDiagHeaderVersion, 111u);
    EXPECT_FALSE(provider.seen.bAllowWHQLChecks);
    EXPECT_EQ(provider.seen.pReserved, nullptr);
    // A count of 1 on both containers shows that every reference the query took on them was
    // released.
    EXPECT_EQ(provider.root.refs, 1);        // back to the fake's own reference
    EXPECT_EQ(provider.systemInfo.refs, 1);
}

// The query passes the provider's letter through unchanged as 'C'. Lowering it to "c" and mapping
// it to 3 happens only in FormatDirectXVersion.
TEST(FakeProvider, UpperCaseLetterGivesLowerCaseText) {
    FakeProvider provider;
    provider.systemInfo.SetString(L"szDirectXVersionLetter", L"C");
    DWORD major = 0, minor = 0;
    char letter = 0;
    ASSERT_EQ(QueryDirectXFromProvider(&provider, &major, &minor, &letter), 0);
    EXPECT_EQ(letter, 'C');
    DWORD packed = 0;
    char text[10];
    FormatDirectXVersion(major, minor, letter, &packed, text, sizeof text);
    EXPECT_STREQ(text, "9.0c");
    EXPECT_EQ(Hex(packed), "090003");
}

TEST(FakeProvider, BlankLetterGivesNoLetter) {
    // Both a blank and an empty letter string lead to text with no letter and a low byte of 0 in
    // the packed value.
    for (const wchar_t* blank : {L" ", L""}) {
        FakeProvider provider;
        provider.systemInfo.SetString(L"szDirectXVersionLetter", blank);
        DWORD major = 0, minor = 0;
        char letter = 'q';
        ASSERT_EQ(QueryDirectXFromProvider(&provider, &major, &minor, &letter), 0);
        DWORD packed = 0;
        char text[10];
        FormatDirectXVersion(major, minor, letter, &packed, text, sizeof text);
        EXPECT_STREQ(text, "9.0");
        EXPECT_EQ(Hex(packed), "090000");
    }
}

TEST(FakeProvider, MissingOrMistypedPropertyFailsAndLeavesOutputsAlone) {
    // Each case spoils one part of the default answer, and every case runs on a fresh provider.
    struct Case { const char* what; void (*spoil)(FakeProvider&); };
    const Case cases[] = {
        {"major missing",
         [](FakeProvider& p) { p.systemInfo.props.erase(L"dwDirectXVersionMajor"); }},
        {"minor missing",
         [](FakeProvider& p) { p.systemInfo.props.erase(L"dwDirectXVersionMinor"); }},
        {"letter missing",
         [](FakeProvider& p) { p.systemInfo.props.erase(L"szDirectXVersionLetter"); }},
        {"major signed", [](FakeProvider& p) { p.systemInfo.SetI4(L"dwDirectXVersionMajor", 9); }},
        {"minor as text",
         [](FakeProvider& p) { p.systemInfo.SetString(L"dwDirectXVersionMinor", L"0"); }},
        {"letter as number",
         [](FakeProvider& p) { p.systemInfo.SetUi4(L"szDirectXVersionLetter", 3); }},
        {"letter null string",
         [](FakeProvider& p) { p.systemInfo.SetString(L"szDirectXVersionLetter", nullptr); }},
        {"no system info container", [](FakeProvider& p) { p.root.children.clear(); }},
    };
    // Outputs start as 42, 42 and '#' and must survive every failure, so the query writes nothing
    // until all three properties have been read with the right types. Both containers must still
    // be back at one reference.
    for (const Case& c : cases) {
        FakeProvider provider;
        c.spoil(provider);
        DWORD major = 42, minor = 42;
        char letter = '#';
        EXPECT_EQ(QueryDirectXFromProvider(&provider, &major, &minor, &letter), E_FAIL) << c.what;
        EXPECT_EQ(major, 42u) << c.what;
        EXPECT_EQ(minor, 42u) << c.what;
        EXPECT_EQ(letter, '#') << c.what;
        EXPECT_EQ(provider.root.refs, 1) << c.what;
        EXPECT_EQ(provider.systemInfo.refs, 1) << c.what;
    }
}

// Null minor and letter outputs are accepted. A failing Initialize fails the query, and root's
// count stays at 1.
TEST(FakeProvider, FailingInitialisationFails) {
    FakeProvider provider;
    provider.initResult = E_FAIL;
    DWORD major = 0;
    EXPECT_EQ(QueryDirectXFromProvider(&provider, &major, nullptr, nullptr), E_FAIL);
    EXPECT_EQ(provider.root.refs, 1);
}

// ------------------------------------------------------------ DirectXText

TEST(DirectXText, RealMachine) {
    LetWineDxDiagAnswer();
    THelp help;
    int32_t major = -1;
    std::string text;
    // DirectXText fills both the major and the text through its reference arguments.
    help.DirectXText(major, text);
    EXPECT_EQ(major, 9);
    EXPECT_EQ(text, "9.0c");
}

// When neither the provider nor the files find anything, the major is 0 and the text reads "not
// installed ?" instead of "0.0".
TEST(DirectXText, NothingFoundReadsNotInstalled) {
    TDxDiagProviderRemoved noProvider;
    ASSERT_TRUE(noProvider.Removed());
    TTestSystemDir dir;
    THelp help;
    int32_t major = -1;
    std::string text;
    help.DirectXText(major, text);
    EXPECT_EQ(major, 0);
    EXPECT_EQ(text, "not installed ?");
}

// The mpg2splt rule gives 8.1b, packed as 0x080102, and the major 8 is that packed value shifted
// right by 16 bits.
TEST(DirectXText, FileRulesGiveTheMajorFromThePackedValue) {
    TDxDiagProviderRemoved noProvider;
    ASSERT_TRUE(noProvider.Removed());
    TTestSystemDir dir;
    dir.AddFixture("mpg2splt", "mpg2splt.ax");
    THelp help;
    int32_t major = -1;
    std::string text;
    help.DirectXText(major, text);
    EXPECT_EQ(major, 8);
    EXPECT_EQ(text, "8.1b");
}

} // namespace
