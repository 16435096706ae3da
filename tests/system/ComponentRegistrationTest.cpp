// Component registration over fixture libraries copied into fresh folders:
// what each kind of file gives, that nothing stays loaded, and that a
// component's own DLLs are found beside it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "SystemTestSupport.h"
#include "product/Names.h"
#include "system/ComponentRegistration.h"
#include "system/RunLog.h"
#include "wizard/Seams.h"
#include "wizard/TM.h"

using namespace testsupport;

namespace {

TEST(ComponentList, FilesLabelsAndCodesInOrder) {
    const char* files[] = {"lame.ax", "wavdest.ax", "norvex2.dll",
                           "qpt2aud.dll", "l3codecx.ax", "qpt2shlext.dll"};
    const char* labels[] = {"Register audio encoder", "Register audio type converter",
                            "Register Norvex plugin", "Register Norvex plugin",
                            "Register L3codec", "Register QPT2ShellExtension"};
    const int codes[] = {41, 42, 46, 46, 47, 51};
    ASSERT_EQ(product::kComponents.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_STREQ(product::kComponents[i].File, files[i]);
        EXPECT_STREQ(product::kComponents[i].RepairLabel, labels[i]);
        EXPECT_EQ(int(product::kComponents[i].InstallErrorCode), codes[i]);
    }
}

// a text file under a component's name
const char kTextFile[] = "<text>";

// One kind of component file, placed under a component's name.
struct RegisterCase {
    const char* name;
    const char* fixture;          // fixture file in fixtures/comp, or null: no file
    bool withDependency;          // fixture_dep.dll beside it
    bool doRegister;
    sys::RegisterStatus status;
    int registrationsAfter;       // FixtureRegistrations of the placed file
};
void PrintTo(const RegisterCase& c, std::ostream* os) { *os << c.name; }

class Register : public ::testing::TestWithParam<RegisterCase> {
protected:
    void SetUp() override { ClearFixtureRegistrations(); }
};

TEST_P(Register, Gives) {
    const RegisterCase& c = GetParam();
    std::string dir = FreshFolder("reg");
    ASSERT_FALSE(dir.empty());
    const std::string file = "wavdest.ax";
    if (c.fixture && std::string(c.fixture) == kTextFile) {
        ASSERT_TRUE(WriteText(dir + file, "not a module\r\n"));
    } else if (c.fixture) {
        ASSERT_TRUE(Copy(Fixture("comp", c.fixture), dir + file));
    }
    if (c.withDependency) {
        ASSERT_TRUE(Copy(Fixture("comp", "fixture_dep.dll"), dir + "fixture_dep.dll"));
    }

    sys::RegisterResult r = sys::CallRegistrationEntryPoint(dir + file, c.doRegister);
    EXPECT_EQ(r.Status, c.status) << sys::RegisterStatusText(r.Status);
    EXPECT_EQ(r.Ok(), c.status == sys::RegisterStatus::Ok);
    if (c.status == sys::RegisterStatus::EntryPointFailed) {
        EXPECT_EQ(r.Detail, (DWORD)E_FAIL);
    }
    if (c.status == sys::RegisterStatus::Crashed) {
        EXPECT_EQ(r.Detail, (DWORD)EXCEPTION_ACCESS_VIOLATION);
    }
    EXPECT_EQ(FixtureRegistrations(file), c.registrationsAfter);
    // nothing stays loaded, whatever happened
    EXPECT_FALSE(Loaded(dir + file));
    EXPECT_FALSE(Loaded(dir + "fixture_dep.dll"));
    // the TM member answers true for exactly the successful call
    TM form("setup.exe /none");
    EXPECT_EQ(form.RegisterComponent(dir + file, c.doRegister),
              c.status == sys::RegisterStatus::Ok);
}

using S = sys::RegisterStatus;
INSTANTIATE_TEST_SUITE_P(
    Components, Register,
    ::testing::Values(
        RegisterCase{"Registers", "ok.ax", false, true, S::Ok, 1},
        RegisterCase{"UnregistersWhatIsNotThere", "ok.ax", false, false, S::Ok, -1},
        RegisterCase{"EntryPointReportsFailure", "efail.ax", false, true, S::EntryPointFailed, 1},
        RegisterCase{"NoEntryPoint", "noentry.dll", false, true, S::NoEntryPoint, -1},
        RegisterCase{"NoUnregisterEntryPoint", "noentry.dll", false, false, S::NoEntryPoint, -1},
        RegisterCase{"MissingFile", nullptr, false, true, S::LoadFailed, -1},
        RegisterCase{"UnregisterMissingFile", nullptr, false, false, S::LoadFailed, -1},
        RegisterCase{"NotAModule", kTextFile, false, true, S::LoadFailed, -1},
        RegisterCase{"DependencyBesideIt", "needsdep.ax", true, true, S::Ok, 1},
        RegisterCase{"DependencyMissing", "needsdep.ax", false, true, S::LoadFailed, -1},
        RegisterCase{"EntryPointCrashes", "crash.ax", false, true, S::Crashed, -1},
        RegisterCase{"UnregisterEntryPointCrashes", "crash.ax", false, false, S::Crashed, -1}),
    [](const ::testing::TestParamInfo<RegisterCase>& i) { return std::string(i.param.name); });

TEST(RegisterComponent, LoadsAndUnloadsOnEveryCall) {
    ClearFixtureRegistrations();
    std::string dir = FreshFolder("twice");
    ASSERT_TRUE(Copy(Fixture("comp", "ok.ax"), dir + "lame.ax"));
    TM form("setup.exe /none");
    EXPECT_TRUE(form.RegisterComponent(dir + "lame.ax", true));
    EXPECT_FALSE(Loaded(dir + "lame.ax"));
    // the file can be replaced between calls: it is not held open
    ASSERT_TRUE(Copy(Fixture("comp", "efail.ax"), dir + "lame.ax"));
    EXPECT_FALSE(form.RegisterComponent(dir + "lame.ax", true));
    EXPECT_EQ(FixtureRegistrations("lame.ax"), 2);
    ASSERT_TRUE(Copy(Fixture("comp", "ok.ax"), dir + "lame.ax"));
    EXPECT_TRUE(form.RegisterComponent(dir + "lame.ax", false));
    EXPECT_EQ(FixtureRegistrations("lame.ax"), -1);
}

TEST(RegisterComponent, RelativePathIsNotLoaded) {
    // only full paths: a bare name would be searched for along the path
    TM form("setup.exe /none");
    EXPECT_FALSE(form.RegisterComponent("ole32.dll", true));
    EXPECT_EQ(sys::CallRegistrationEntryPoint("ole32.dll", true).Status, S::LoadFailed);
}

// the code in the log line of a failed or crashed entry point
TEST(RegisterComponent, DescriptionGivesTheCodeInHexadecimal) {
    struct Case { DWORD code; const char* text; };
    const Case cases[] = {{0, "0x00000000"},          {0x1A, "0x0000001A"},
                          {DWORD(E_FAIL), "0x80004005"}, {EXCEPTION_ACCESS_VIOLATION, "0xC0000005"},
                          {0xFFFFFFFF, "0xFFFFFFFF"}};
    for (const Case& c : cases) {
        EXPECT_EQ(sys::HexCode(c.code), c.text);
        sys::RegisterResult r;
        r.Status = S::Crashed;
        r.Detail = c.code;
        const std::string d = sys::Describe(r);
        EXPECT_EQ(d.substr(d.size() - 13), std::string(" (") + c.text + ")") << d;
    }
}

} // namespace
