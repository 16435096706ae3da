// `ilbtool verify` and setup.exe's extraction agree on payload zips that
// other zip writers made: each zip (tests/install/foreign/foreign_zips.py
// wrote those of Info-ZIP and Python at build time; minizip's are written
// here with the zip password) and each damaged copy of it goes into an
// archive of one entry, which verify (the same code as ilbtool.exe's) and
// the copy step (members taken out in memory, and through UnzDll.dll from
// files) must both take, installing the content as it was, or both refuse.
#include <gtest/gtest.h>

#include <windows.h>

#include <minizip/zip.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "../archive/ArchiveTestUtil.h"
#include "InstallTestSupport.h"
#include "foreign/ForeignZips.h"
#include "install/CopyStep.h"
#include "install/DirectoryTree.h"
#include "tools/IlbBuilder.h"

using namespace insttest;

namespace {

const ilb::Secrets& S() {
    static const ilb::Secrets s = ilb::BuildSecrets();
    return s;
}

// the build tree's fixture folder, seen through drive Z:
std::string FixtureDir() {
    std::string p = std::string("Z:") + FOREIGN_ZIPS_DIR + "/";
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

// A zip of one member written by minizip (zip.c) with the zip password,
// the member stored (level 0) or deflated.
std::string MinizipZip(const std::string& name, const std::string& content, bool deflated,
                       const std::string& folder) {
    const std::string path = folder + "minizip.zip";
    DeleteFileA(path.c_str());
    zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!z) return "";
    zip_fileinfo info = {};
    info.dosDate = 0x5D8D734E;
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(content.data()), uInt(content.size()));
    bool ok = zipOpenNewFileInZip3_64(z, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      deflated ? Z_DEFLATED : 0, deflated ? 9 : 0, 0, -MAX_WBITS,
                                      DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, S().ZipPassword.c_str(),
                                      crc, 0) == ZIP_OK &&
              zipWriteInFileInZip(z, content.data(), unsigned(content.size())) == ZIP_OK &&
              zipCloseFileInZip(z) == ZIP_OK;
    ok = zipClose(z, nullptr) == ZIP_OK && ok;
    std::string bytes = ok ? testutil::ReadFile(path) : std::string();
    DeleteFileA(path.c_str());
    return bytes;
}

class ForeignZips : public ::testing::Test {
protected:
    void SetUp() override {
        setup = base.path() + "setup\\";
        CreateDirectoryA(setup.c_str(), nullptr);
        dirs = DirsBelow(base.path());
        ASSERT_TRUE(install::CreateDirectoryTree(dirs).Ok());
    }
    // the copy step over the archive in the setup folder
    bool Install(bool inMemory) {
        TestHost host(dirs);
        install::TCopyRequest rq = RequestFor(setup, dirs, false);
        rq.membersInMemory = inMemory;
        return install::RunCopyStep(rq, host, host).Ok();
    }
    testutil::TempDir base;
    std::string setup;
    install::TInstallDirs dirs;
};

TEST_F(ForeignZips, VerifyAndTheCopyStepTakeAndRefuseTheSameZips) {
    std::vector<foreign::ZipCase> cases = foreign::LoadCases(FixtureDir());
    ASSERT_GE(cases.size(), 16u) << "no fixtures in " << FixtureDir();
    // minizip's: the member stored (deflate would not shrink it) and
    // deflated, and the stored one with its local name in capitals
    const foreign::ZipCase& noise = cases.front();
    ASSERT_EQ(noise.stored, "0001noise.bin");
    const std::string words = "minizip writes these words, and these words, and these words\r\n";
    std::string wordsContent;
    for (int i = 0; i < 100; ++i) wordsContent += words;
    foreign::ZipCase stored{"minizip-stored", noise.stored, noise.content,
                            MinizipZip(noise.stored, noise.content, false, base.path())};
    foreign::ZipCase deflated{"minizip-deflated", "0003minizip.txt", wordsContent,
                              MinizipZip("0003minizip.txt", wordsContent, true, base.path())};
    ASSERT_FALSE(stored.zip.empty());
    ASSERT_FALSE(deflated.zip.empty());
    ASSERT_EQ(foreign::Get16(stored.zip, 8), 0u) << "minizip did not store";
    ASSERT_EQ(foreign::Get16(deflated.zip, 8), 8u) << "minizip did not deflate";
    foreign::ZipCase upper = stored;
    upper.name = "minizip-stored-local-upper";
    for (size_t i = 30; i < 30 + upper.stored.size(); ++i)
        upper.zip[i] = char(toupper((unsigned char)upper.zip[i]));
    cases.push_back(stored);
    cases.push_back(deflated);
    cases.push_back(upper);
    for (size_t i = 0, n = cases.size(); i < n; ++i)
        for (const foreign::ZipCase& d : foreign::DamagedCopies(cases[i])) cases.push_back(d);

    int taken = 0, refused = 0;
    for (const foreign::ZipCase& c : cases) {
        const std::string archive = setup + "qptinst.ilb";
        testutil::WriteFile(archive, foreign::OneEntryArchive(c, S().Passphrase, S().ScrambleByte));
        ilb::VerifyReport report = ilb::VerifyArchive(archive, S());
        ASSERT_EQ(report.Lines.size(), 1u) << c.name;
        EXPECT_EQ(report.Ok(), c.good) << c.name << ": verify says " << report.Lines[0];
        const std::string target = dirs.AppDir + c.stored.substr(4);
        for (bool inMemory : {true, false}) {
            DeleteFileA(target.c_str());
            bool installed = Install(inMemory);
            EXPECT_EQ(installed, report.Ok())
                << c.name << (inMemory ? " (in memory)" : " (from files)")
                << ": the copy step and verify disagree; verify says " << report.Lines[0];
            if (installed) {
                EXPECT_TRUE(testutil::ReadFile(target) == c.content) << c.name;
            }
        }
        (report.Ok() ? taken : refused) += 1;
    }
    std::printf("%d zips taken, %d refused by both\n", taken, refused);
}

} // namespace
