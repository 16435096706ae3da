// The signature check over the test installers signed at build time: only
// the one signed by the maker's code-signing leaf of a trusted root passes,
// judged at its time stamp's time when it has one.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "DownloadTestSupport.h"
#include "download/Authenticode.h"

namespace {

struct SignCase {
    const char* label;
    const char* file;
    bool ok;
};

const SignCase kSigned[] = {
    {"SignedByTheMaker", "pack-signed.exe", true},
    {"Unsigned", "pack-unsigned.exe", false},
    {"OneByteChanged", "pack-tampered.exe", false},
    {"SignedByStrangerRoot", "pack-untrusted.exe", false},
    {"LeafForServerUseOnly", "pack-nousage.exe", false},
    // a valid signature of the same trusted root, by someone else
    {"SignedByAnotherPublisher", "pack-otherpublisher.exe", false},
    // the maker's certificate expired in 2021
    {"ExpiredWithoutTimeStamp", "pack-expired.exe", false},
    {"ExpiredButStampedWhileValid", "pack-expired-stamped.exe", true},
    {"StampedAfterTheExpiry", "pack-stamped-late.exe", false},
};

dl::TSignatureCheck Verify(const char* file) {
    std::string path = dltest::SignedDir() + file;
    EXPECT_TRUE(dltest::Exists(path)) << path;
    return dl::VerifyAuthenticode(path);
}

// Without the test root in the prefix's root store even the good signature
// fails. (A test of its own: the chain engine keeps the roots it has read.)
TEST(Authenticode, WithoutTheTestRootEvenTheGoodSignatureFails) {
    dl::TSignatureCheck r = Verify("pack-signed.exe");
    EXPECT_FALSE(r.ok) << "the fresh test root is trusted already";
    EXPECT_EQ(r.chainResult, (DWORD)CERT_E_UNTRUSTEDROOT) << r.failure;
}

// With the test root trusted, only the maker's signature over the unchanged
// file passes; an expired certificate only with a time stamp from while it
// was valid.
TEST(Authenticode, OnlyTheMakersSignatureFromATrustedCodeSigningLeafPasses) {
    std::string error;
    ASSERT_TRUE(dltest::AddTestRoot(dltest::SignedDir() + "test-root.der", &error)) << error;
    for (const SignCase& c : kSigned) {
        SCOPED_TRACE(c.label);
        dl::TSignatureCheck r = Verify(c.file);
        EXPECT_EQ(r.ok, c.ok) << r.failure;
        EXPECT_EQ(r.failure.empty(), c.ok) << r.failure;
    }
    EXPECT_FALSE(dl::VerifyAuthenticode("C:\\no-such-file.exe").ok);

    // what the checks saw
    dl::TSignatureCheck other = Verify("pack-otherpublisher.exe");
    EXPECT_EQ(other.publisher, "Another Publisher");
    EXPECT_NE(other.failure.find("not by the maker"), std::string::npos) << other.failure;
    dl::TSignatureCheck stamped = Verify("pack-expired-stamped.exe");
    EXPECT_TRUE(stamped.timestamped);
    SYSTEMTIME at = {};
    FileTimeToSystemTime(&stamped.judgedAt, &at);
    EXPECT_EQ(at.wYear, 2020);
    EXPECT_EQ(at.wMonth, 6);
    dl::TSignatureCheck late = Verify("pack-stamped-late.exe");
    EXPECT_TRUE(late.timestamped);
    EXPECT_EQ(late.chainResult, (DWORD)CERT_E_EXPIRED) << late.failure;
    dl::TSignatureCheck plain = Verify("pack-signed.exe");
    EXPECT_FALSE(plain.timestamped);
    EXPECT_EQ(plain.publisher, dl::MakerPublisher().CommonName);
}

// The thumbprint, when one is expected, must be the leaf's too; the check
// reads the file through the handle it is given.
TEST(Authenticode, ExpectedThumbprintAndNameBothCount) {
    std::string error;
    ASSERT_TRUE(dltest::AddTestRoot(dltest::SignedDir() + "test-root.der", &error)) << error;
    std::string thumb;
    std::ifstream(dltest::SignedDir() + "signer-thumbprint.txt") >> thumb;
    ASSERT_EQ(thumb.size(), 40u) << thumb;
    const std::string path = dltest::SignedDir() + "pack-signed.exe";
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const std::string name = dl::MakerPublisher().CommonName;
    std::string lower = thumb;
    for (char& c : lower) c = (char)tolower((unsigned char)c);
    struct Case {
        const char* label;
        dl::TExpectedPublisher expected;
        bool ok;
    } cases[] = {
        {"name and thumbprint", {name, thumb}, true},
        {"thumbprint in lower case", {name, lower}, true},
        {"name only", {name, ""}, true},
        {"another thumbprint", {name, std::string(40, 'A')}, false},
        {"another name", {"Corvana Audio", thumb}, false},
        {"no name", {"", ""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dl::TSignatureCheck r = dl::VerifyAuthenticode(path, h, c.expected);
        EXPECT_EQ(r.ok, c.ok) << r.failure;
    }
    CloseHandle(h);
}

} // namespace
