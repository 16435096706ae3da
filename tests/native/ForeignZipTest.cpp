// `ilbtool verify` on payload zips of other zip writers (Info-ZIP's zip to a
// file and to a pipe, Python's zipfile to a stream, and the forms derived
// from them: tests/install/foreign/foreign_zips.py): it takes every sound
// one and refuses every damaged copy. The Windows test of the copy step
// (tests/install/ForeignZipTest.cpp) holds setup.exe's extraction against
// verify on the same zips.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/install/foreign/ForeignZips.h"
#include "tools/IlbBuilder.h"

namespace fs = std::filesystem;

namespace {

TEST(ForeignZips, VerifyTakesEverySoundFormAndRefusesEveryDamagedCopy) {
    char tmpl[] = "/tmp/foreignzips.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = std::string(tmpl) + "/";
    const ilb::Secrets s = ilb::BuildSecrets();
    const std::string cmd = std::string("python3 '") + FOREIGN_ZIPS_PY + "' '" + dir + "' '" +
                            s.ZipPassword + "' > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<foreign::ZipCase> cases = foreign::LoadCases(dir);
    ASSERT_GE(cases.size(), 16u);
    for (size_t i = 0, n = cases.size(); i < n; ++i)
        for (const foreign::ZipCase& d : foreign::DamagedCopies(cases[i])) cases.push_back(d);
    ASSERT_GE(cases.size(), 64u);
    int accepted = 0;
    for (const foreign::ZipCase& c : cases) {
        {
            std::ofstream out(dir + "qptinst.ilb", std::ios::binary | std::ios::trunc);
            std::string archive = foreign::OneEntryArchive(c, s.Passphrase, s.ScrambleByte);
            out.write(archive.data(), std::streamsize(archive.size()));
        }
        ilb::VerifyReport r = ilb::VerifyArchive(dir + "qptinst.ilb", s);
        ASSERT_EQ(r.Lines.size(), 1u) << c.name;
        EXPECT_EQ(r.Ok(), c.good) << c.name << ": " << r.Lines[0];
        accepted += r.Ok() ? 1 : 0;
    }
    std::printf("%d of %zu zips verified\n", accepted, cases.size());
    fs::remove_all(tmpl);
}

} // namespace
