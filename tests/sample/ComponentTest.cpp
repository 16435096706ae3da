// The sample's self-registering components, loaded by their full path with
// their entry points called in this process (only the crashing variant runs
// in a child process of its own).
#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <string>

#include "SampleTestSupport.h"
#include "sample/components/Components.h"

using namespace sampletest;
using sample::kBuiltComponents;

namespace {

using Entry = HRESULT(__stdcall*)();

// The registry path of a component's class, read under HKEY_LOCAL_MACHINE by the helpers below.
std::string ClassKey(const sample::TSampleComponent& c) { return std::string(sample::kClsidKeyPrefix) + c.Clsid; }

// Any failure to open for reading, not only a missing key, reads as false.
bool KeyExists(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// A REG_SZ value; "<missing>" or "<type N>" when it is not one.
std::string StringValue(const std::string& path, const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<missing>";
    // One byte is held back from the size so the data always stays zero-ended, even when the value
    // fills the buffer.
    char data[1024] = {};
    DWORD size = sizeof(data) - 1, type = 0;
    // A null name reads the key's default value, which is how the class and InprocServer32 keys
    // are checked.
    LONG r = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS)
        return "<missing>";
    // A path stored as REG_EXPAND_SZ (type 2) gives "<type 2>", so it fails the comparison instead
    // of matching.
    if (type != REG_SZ)
        return "<type " + std::to_string(type) + ">";
    return data;
}

// The module, freed at the end of the test.
class TLoaded {
public:
    // Takes ownership of the handle; a null handle is allowed and then never freed. Copying is
    // deleted, so the module is freed once.
    explicit TLoaded(HMODULE m) : m_(m) {}
    ~TLoaded() {
        if (m_)
            FreeLibrary(m_);
    }
    TLoaded(const TLoaded&) = delete;
    TLoaded& operator=(const TLoaded&) = delete;
    HMODULE Get() const { return m_; }
    // Any export is cast to a no-argument HRESULT __stdcall call; null when the name is not
    // exported.
    Entry Find(const char* name) const { return reinterpret_cast<Entry>(GetProcAddress(m_, name)); }

private:
    HMODULE m_;
};

std::string ComponentPath(int index) {
    // Indices below kProductComponentCount are product files in FilesDir, the rest are variants in
    // VariantsDir, the split that ProductFilesAreInTheFilesFolderAndVariantsAreNot checks.
    return (index < sample::kProductComponentCount ? FilesDir() : VariantsDir()) + kBuiltComponents[index].FileName;
}

std::string ModulePath(HMODULE m) {
    char path[MAX_PATH] = {};
    // The path the loader actually used, compared with InprocServer32; empty text if the call
    // fails.
    GetModuleFileNameA(m, path, MAX_PATH);
    return path;
}

// Registers and unregisters the component at `index`, checking the keys
// after each step.
void CheckRegistersAndUnregisters(int index, DWORD loadFlags) {
    const auto& c = kBuiltComponents[index];
    const std::string cls = ClassKey(c), inproc = cls + sample::kInprocSubkey;
    // An ASSERT here leaves only this helper, so a class key left from an earlier run stops the
    // check before anything is registered.
    ASSERT_FALSE(KeyExists(cls)) << cls << " exists before registration";

    // loadFlags is 0 for product files; the helper-needing variant passes
    // LOAD_WITH_ALTERED_SEARCH_PATH so its own folder is searched.
    TLoaded dll(LoadLibraryExA(ComponentPath(index).c_str(), nullptr, loadFlags));
    ASSERT_NE(dll.Get(), nullptr) << ComponentPath(index) << " does not load, error " << GetLastError();
    Entry reg = dll.Find("DllRegisterServer"), unreg = dll.Find("DllUnregisterServer");
    ASSERT_NE(reg, nullptr);
    ASSERT_NE(unreg, nullptr);

    EXPECT_EQ(reg(), S_OK);
    // rfind with position 0 is a prefix test: the default value must start with Description but
    // may go on.
    EXPECT_EQ(StringValue(cls, nullptr).rfind(c.Description, 0), 0u) << StringValue(cls, nullptr);
    // Compared without regard to case, since Windows paths ignore case.
    EXPECT_TRUE(lstrcmpiA(StringValue(inproc, nullptr).c_str(), ModulePath(dll.Get()).c_str()) == 0)
        << StringValue(inproc, nullptr) << " vs " << ModulePath(dll.Get());
    EXPECT_EQ(StringValue(inproc, sample::kThreadingModelValue), sample::kThreadingModel);

    EXPECT_EQ(unreg(), S_OK);
    EXPECT_FALSE(KeyExists(inproc));
    EXPECT_FALSE(KeyExists(cls));
    // unregistering what is already gone is no error
    EXPECT_EQ(unreg(), S_OK);
}

class ProductComponent : public testing::TestWithParam<int> {};

std::string ComponentName(const testing::TestParamInfo<int>& info) {
    // Test names take only letters, digits and underscores: "comp.dll" becomes "comp_dll".
    std::string n = kBuiltComponents[info.param].FileName;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

}  // namespace

TEST_P(ProductComponent, RegistersItsClassAndRemovesIt) {
    CheckRegistersAndUnregisters(GetParam(), 0);
}

// One case per product component, indices 0 up to but not including kProductComponentCount.
INSTANTIATE_TEST_SUITE_P(Sample, ProductComponent, testing::Range(0, sample::kProductComponentCount),
                         ComponentName);

TEST(SampleComponents, ProductFilesAreInTheFilesFolderAndVariantsAreNot) {
    for (int i = 0; i < sample::kBuiltComponentCount; ++i) {
        bool product = i < sample::kProductComponentCount;
        EXPECT_EQ(Exists(FilesDir() + kBuiltComponents[i].FileName), product) << kBuiltComponents[i].FileName;
        EXPECT_EQ(Exists(VariantsDir() + kBuiltComponents[i].FileName), !product) << kBuiltComponents[i].FileName;
    }
}

TEST(SampleComponentVariants, WithoutEntryPointsLoadsButExportsNeither) {
    TLoaded dll(LoadLibraryA(ComponentPath(sample::kVariantNoEntryPoints).c_str()));
    ASSERT_NE(dll.Get(), nullptr);
    EXPECT_EQ(dll.Find("DllRegisterServer"), nullptr);
    EXPECT_EQ(dll.Find("DllUnregisterServer"), nullptr);
}

TEST(SampleComponentVariants, FailingRegistrationReturnsEFailAndWritesNothing) {
    const auto& c = kBuiltComponents[sample::kVariantRegisterFails];
    TLoaded dll(LoadLibraryA(ComponentPath(sample::kVariantRegisterFails).c_str()));
    ASSERT_NE(dll.Get(), nullptr);
    Entry reg = dll.Find("DllRegisterServer"), unreg = dll.Find("DllUnregisterServer");
    ASSERT_NE(reg, nullptr);
    ASSERT_NE(unreg, nullptr);
    // Registration fails without writing, and unregistering also answers E_FAIL.
    EXPECT_EQ(reg(), E_FAIL);
    EXPECT_FALSE(KeyExists(ClassKey(c)));
    EXPECT_EQ(unreg(), E_FAIL);
}

TEST(SampleComponentVariants, NeedingAHelperLoadsOnlyWithItsOwnFolderSearched) {
    const std::string path = ComponentPath(sample::kVariantNeedsHelper);
    ASSERT_TRUE(Exists(VariantsDir() + sample::kHelperDll));
    {
        // Its own scope, so this handle is released before the registration check loads the file
        // again. GetLastError is read at once, before another call can change it.
        TLoaded plain(LoadLibraryA(path.c_str()));
        DWORD error = GetLastError();
        EXPECT_EQ(plain.Get(), nullptr) << "loaded without its folder searched";
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    }
    CheckRegistersAndUnregisters(sample::kVariantNeedsHelper, LOAD_WITH_ALTERED_SEARCH_PATH);
    // After the variant is freed, its helper must have been unloaded along with it.
    EXPECT_EQ(GetModuleHandleA(sample::kHelperDll), nullptr) << "the helper stays loaded";
}

// The crashing variant runs in a child process, which ends with the code
// of the exception.
TEST(SampleComponentVariants, CrashingRegistrationRaisesAnAccessViolation) {
    const std::string path = ComponentPath(sample::kVariantRegisterCrashes);
    // Each entry runs in its own child, because the access violation ends the process and
    // sample_call_entry exits with the exception's code.
    for (const char* entry : {"DllRegisterServer", "DllUnregisterServer"}) {
        DWORD code = 0;
        // Quotes keep paths with spaces in one argument; false means the child did not start or
        // did not end within 30 seconds.
        ASSERT_TRUE(RunAndWait("\"" + CallEntryExe() + "\" \"" + path + "\" " + entry, 30000, &code)) << entry;
        EXPECT_EQ(code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION)) << entry << std::hex << " 0x" << code;
    }
    // The crash left no class key behind.
    EXPECT_FALSE(KeyExists(ClassKey(kBuiltComponents[sample::kVariantRegisterCrashes])));
    // the same child with a well-behaved component ends with S_OK, so the
    // code above is the variant's own
    DWORD code = 1;
    // code starts at 1, so it cannot pass as S_OK merely by staying untouched.
    ASSERT_TRUE(RunAndWait("\"" + CallEntryExe() + "\" \"" + ComponentPath(0) + "\" DllUnregisterServer", 30000,
                           &code));
    EXPECT_EQ(code, static_cast<DWORD>(S_OK));
}
