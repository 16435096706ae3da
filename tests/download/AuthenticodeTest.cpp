// The signature check over the test installers signed at build time: only
// the one signed by a code-signing leaf of a trusted root passes.
#include <gtest/gtest.h>

#include "DownloadTestSupport.h"
#include "download/Authenticode.h"

namespace {

struct SignCase {
    const char* label;
    const char* file;
    bool ok;
};

const SignCase kSigned[] = {
    {"SignedByTrustedRoot", "pack-signed.exe", true},
    {"Unsigned", "pack-unsigned.exe", false},
    {"OneByteChanged", "pack-tampered.exe", false},
    {"SignedByStrangerRoot", "pack-untrusted.exe", false},
    {"LeafForServerUseOnly", "pack-nousage.exe", false},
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

// With the test root trusted, only the signature of its code-signing leaf
// over the unchanged file passes.
TEST(Authenticode, OnlyTheSignatureOfATrustedCodeSigningLeafPasses) {
    std::string error;
    ASSERT_TRUE(dltest::AddTestRoot(dltest::SignedDir() + "test-root.der", &error)) << error;
    for (const SignCase& c : kSigned) {
        SCOPED_TRACE(c.label);
        dl::TSignatureCheck r = Verify(c.file);
        EXPECT_EQ(r.ok, c.ok) << r.failure;
        EXPECT_EQ(r.failure.empty(), c.ok) << r.failure;
    }
    EXPECT_FALSE(dl::VerifyAuthenticode("C:\\no-such-file.exe").ok);
}

} // namespace
