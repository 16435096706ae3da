// The build signs setup.exe, UnzDll.dll and ilbtool.exe right after linking
// (cmake/Signing.cmake). Windows judges such a file by WinVerifyTrust; the
// signer's chain is also built here under the Authenticode policy, because
// Wine's WinVerifyTrust passes a SHA-256 signature whatever its root (on
// Windows both agree). Every case runs on its own prefix copy: the chain
// engine reads the trusted roots once per process.
#include <gtest/gtest.h>

#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

// kUnzDllSha256, written at build time
#include "UnzDllDigest.h"
#include "archive/VerifiedLibrary.h"

namespace {

std::string WinePath(std::string p) {
    std::replace(p.begin(), p.end(), '/', '\\');
    return p.size() >= 2 && p[1] == ':' ? p : "Z:" + p;
}

struct Shipped {
    const char* name;
    const char* path;   // as built
};
const Shipped kShipped[] = {
    {"setup.exe", SIGNED_SETUP_EXE},
    {"UnzDll.dll", SIGNED_UNZDLL_DLL},
    {"ilbtool.exe", SIGNED_ILBTOOL_EXE},
};

struct Verdict {
    LONG trust = -1;     // WinVerifyTrust
    DWORD chain = ~0u;   // the Authenticode policy over the signer's chain (when trust passed)
    bool Accepted() const { return trust == 0 && chain == 0; }
};

std::ostream& operator<<(std::ostream& out, const Verdict& v) {
    char text[64];
    snprintf(text, sizeof text, "trust 0x%08lX, chain 0x%08lX", (unsigned long)v.trust,
             (unsigned long)v.chain);
    return out << text;
}

DWORD SignerChain(HANDLE state) {
    CRYPT_PROVIDER_DATA* prov = WTHelperProvDataFromStateData(state);
    CRYPT_PROVIDER_SGNR* signer = prov ? WTHelperGetProvSignerFromChain(prov, 0, FALSE, 0) : nullptr;
    if (!signer || signer->csCertChain == 0 || !signer->pasCertChain[0].pCert)
        return (DWORD)TRUST_E_NOSIGNATURE;
    PCCERT_CONTEXT leaf = signer->pasCertChain[0].pCert;
    char codeSigning[] = szOID_PKIX_KP_CODE_SIGNING;
    LPSTR usages[] = {codeSigning};
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof para;
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    if (!CertGetCertificateChain(nullptr, leaf, nullptr, leaf->hCertStore, &para, 0, nullptr,
                                 &chain) ||
        !chain)
        return (DWORD)CERT_E_CHAINING;
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    BOOL applied = CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_AUTHENTICODE, chain,
                                                    &policy, &status);
    CertFreeCertificateChain(chain);
    return applied ? status.dwError : (DWORD)CERT_E_CHAINING;
}

Verdict Verify(const std::string& path) {
    Verdict v;
    std::wstring wide(path.begin(), path.end());
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof file;
    file.pcwszFilePath = wide.c_str();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    v.trust = WinVerifyTrust((HWND)INVALID_HANDLE_VALUE, &action, &data);
    if (v.trust == 0)
        v.chain = SignerChain(data.hWVTStateData);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust((HWND)INVALID_HANDLE_VALUE, &action, &data);
    return v;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    return bool(out);
}

// The folder of this case's copies, under the prefix's drive C:.
std::string Scratch() {
    const std::string dir = "C:\\signing-tests\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

#ifdef SIGNING_TEST_ROOT
// Adds the build's test root to the prefix's trusted roots (crypt32 through
// GetProcAddress: its import library would clash with the program's own
// delay-loaded slots).
void TrustTestRoot() {
    std::string der = ReadAll(WinePath(SIGNING_TEST_ROOT));
    ASSERT_FALSE(der.empty()) << SIGNING_TEST_ROOT;
    HMODULE crypt = LoadLibraryA("crypt32.dll");
    using OpenFn = HCERTSTORE(WINAPI*)(HCRYPTPROV_LEGACY, LPCSTR);
    using AddFn = BOOL(WINAPI*)(HCERTSTORE, DWORD, const BYTE*, DWORD, DWORD, PCCERT_CONTEXT*);
    using CloseFn = BOOL(WINAPI*)(HCERTSTORE, DWORD);
    auto open = reinterpret_cast<OpenFn>(GetProcAddress(crypt, "CertOpenSystemStoreA"));
    auto add = reinterpret_cast<AddFn>(GetProcAddress(crypt, "CertAddEncodedCertificateToStore"));
    auto close = reinterpret_cast<CloseFn>(GetProcAddress(crypt, "CertCloseStore"));
    ASSERT_TRUE(open && add && close);
    HCERTSTORE store = open(0, "ROOT");
    ASSERT_NE(store, nullptr) << GetLastError();
    BOOL added = add(store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                     (DWORD)der.size(), CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    DWORD error = GetLastError();
    close(store, 0);
    ASSERT_TRUE(added) << error;
}

TEST(BuildSignatures, RefusedWhereTheTestRootIsNotTrusted) {
    for (const Shipped& s : kShipped) {
        SCOPED_TRACE(s.name);
        Verdict v = Verify(WinePath(s.path));
        EXPECT_FALSE(v.Accepted()) << v;
        // unsigned or damaged would be another code: the signature itself is sound
        EXPECT_TRUE(v.trust == CERT_E_UNTRUSTEDROOT ||
                    (v.trust == 0 && v.chain == (DWORD)CERT_E_UNTRUSTEDROOT))
            << v;
    }
}

TEST(BuildSignatures, AcceptedWhereTheTestRootIsTrusted) {
    ASSERT_NO_FATAL_FAILURE(TrustTestRoot());
    for (const Shipped& s : kShipped) {
        SCOPED_TRACE(s.name);
        Verdict v = Verify(WinePath(s.path));
        EXPECT_TRUE(v.Accepted()) << v;
    }
#ifdef SIGNING_DIST_DIR
    // and the copies in the dist folder
    for (const char* name : {"setup.exe", "UnzDll.dll"}) {
        SCOPED_TRACE(name);
        Verdict v = Verify(WinePath(SIGNING_DIST_DIR) + "\\" + name);
        EXPECT_TRUE(v.Accepted()) << v;
    }
#endif
    // a program the build does not sign (this test program) is refused as unsigned
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    EXPECT_EQ(Verify(self).trust, TRUST_E_NOSIGNATURE);
}
#endif

// One changed byte anywhere the signature covers breaks it, the signer's
// trust aside (no root is trusted here: the digest is checked first). The
// unchanged copy is the control.
TEST(BuildSignatures, AChangedByteBreaksTheSignature) {
    struct Change {
        const char* label;
        long offset;   // from the start; negative: from the end of the signed part
        bool changed;
    };
    const Change kChanges[] = {
        {"Unchanged", 0, false},
        {"CodeByte", 0x600, true},
        {"LastSignedByte", -1, true},
    };
    for (const Shipped& s : kShipped) {
        std::string original = ReadAll(WinePath(s.path));
        ASSERT_GT(original.size(), 0x1000u) << s.name;
        // the certificate table: data directory 4 of the optional header
        long pe = *reinterpret_cast<const long*>(original.data() + 0x3c);
        const char* dirs = original.data() + pe + 24 + 96;
        DWORD certOffset = *reinterpret_cast<const DWORD*>(dirs + 4 * 8);
        DWORD certSize = *reinterpret_cast<const DWORD*>(dirs + 4 * 8 + 4);
        ASSERT_GT(certOffset, 0u) << s.name << " carries no signature";
        ASSERT_EQ(certOffset + certSize, original.size()) << s.name;
        for (const Change& c : kChanges) {
            SCOPED_TRACE(std::string(s.name) + " " + c.label);
            std::string bytes = original;
            if (c.changed) {
                size_t at = c.offset >= 0 ? (size_t)c.offset : certOffset + c.offset;
                bytes[at] = char(bytes[at] ^ 0x5a);
            }
            std::string copy = Scratch() + c.label + "-" + s.name;
            ASSERT_TRUE(WriteAll(copy, bytes));
            Verdict v = Verify(copy);
            if (c.changed)
                EXPECT_EQ(v.trust, TRUST_E_BAD_DIGEST) << v;
            else
                EXPECT_NE(v.trust, TRUST_E_BAD_DIGEST) << v;
            EXPECT_NE(v.trust, TRUST_E_NOSIGNATURE) << v;
        }
    }
}

// The digest of UnzDll.dll that setup.exe holds is that of the signed file:
// the library as built and as shipped in dist/ passes setup.exe's own check
// and loads.
TEST(BuildSignatures, SetupLoadsItsSignedUnzDll) {
    std::vector<std::string> paths = {WinePath(SIGNED_UNZDLL_DLL)};
#ifdef SIGNING_DIST_DIR
    paths.push_back(WinePath(SIGNING_DIST_DIR) + "\\UnzDll.dll");
#endif
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::string bytes = ReadAll(path);
        long pe = *reinterpret_cast<const long*>(bytes.data() + 0x3c);
        DWORD certOffset = *reinterpret_cast<const DWORD*>(bytes.data() + pe + 24 + 96 + 4 * 8);
        EXPECT_GT(certOffset, 0u) << "not signed";
        // a copy on drive C:, as setup.exe finds it beside itself
        std::string copy = Scratch() + "UnzDll.dll";
        ASSERT_TRUE(WriteAll(copy, bytes));
        archive::LibraryCheck why = archive::LibraryCheck::CannotOpen;
        HMODULE h = archive::LoadVerifiedLibrary(copy, kUnzDllSha256, &why);
        EXPECT_NE(h, nullptr) << archive::LibraryCheckText(why);
        EXPECT_EQ(why, archive::LibraryCheck::Ok);
        if (h) {
            EXPECT_NE(GetProcAddress(h, "UnzList"), nullptr);
            FreeLibrary(h);
        }
        DeleteFileA(copy.c_str());
    }
}

} // namespace
