// The install of the sample from a setup folder that cannot be written (a
// setup started from a DVD or a read-only share): the payloads are staged
// in a private folder of the user's temporary folder, which is gone again
// afterwards. Run by install_readonly.sh, which puts the dist folder on a
// read-only mount and names it in E2E_READONLY_DIR.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>

#include "../archive/ArchiveTestUtil.h"
#include "../install/InstallTestSupport.h"
#include "InstallE2eSupport.h"

using namespace e2e;
using namespace e2e::inst;

namespace {

std::set<std::string> PrivateStageFolders() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::set<std::string> found;
    for (const std::string& n : insttest::ListTree(temp))
        if (n.rfind("CorvanaSetup-", 0) == 0) found.insert(n);
    return found;
}

TEST(InstallE2E, FromAReadOnlySetupFolder) {
    const char* dir = std::getenv("E2E_READONLY_DIR");
    ASSERT_NE(dir, nullptr) << "run through install_readonly.sh";
    std::string folder = std::string(dir) + "\\";
    // the folder really cannot be written
    HANDLE probe = CreateFileA((folder + "probe.tmp").c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_EQ(probe, INVALID_HANDLE_VALUE) << "the setup folder is writable";
    std::set<std::string> before = insttest::ListTree(folder);

    Roots r;
    std::map<std::string, std::string> files = ExpectedFiles(r);
    AfterConfigurationStep(files, r);
    SetupRun run(folder + "setup.exe", SetupRun::InPlace{});
    WalkTo(run, "Install");
    InstallToPg7(run);
    ExpectExactlyInstalled(r, files);
    EXPECT_EQ(RegText("InstallLocation"), r.app);
    CloseWithZero(run);
    EXPECT_EQ(insttest::ListTree(folder), before);
    EXPECT_TRUE(PrivateStageFolders().empty()) << *PrivateStageFolders().begin();
}

} // namespace
