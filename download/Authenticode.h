// The signature check of a downloaded program before it is started.
//
// Two checks, both must pass:
//  - WinVerifyTrust with the generic Authenticode action, no user interface,
//    no revocation lookup, whole chain: the file is signed and unchanged.
//  - The chain of the signer, built explicitly (CertGetCertificateChain for
//    the code-signing usage, with the certificates the signature carries) and
//    judged by CertVerifyCertificateChainPolicy with the Authenticode policy:
//    a trusted root, times valid, code-signing usage. Wine's WinVerifyTrust
//    skips that judgement for SHA-256 certificates; on Windows the two agree.
#pragma once
#include <windows.h>
#include <string>

namespace dl {

struct TSignatureCheck {
    bool ok = false;
    LONG trustResult = 0;       // of WinVerifyTrust (0 when it passed)
    DWORD chainResult = 0;      // of the chain policy (0 when it passed)
    std::string failure;        // what failed, for logs and tests
};

TSignatureCheck VerifyAuthenticode(const std::string& path);

} // namespace dl
