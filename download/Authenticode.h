// The signature check of a downloaded program before it is started.
//
// The pack must be signed by the maker. Checks, all must pass:
//  - WinVerifyTrust with the generic Authenticode action, no user interface,
//    revocation checked for the whole chain: the file (given by its open
//    handle, so the file checked is the file held) is signed and unchanged.
//    A revocation state that the system cannot learn (no revocation
//    address, no network) does not fail the check; a revoked certificate
//    does.
//  - The chain of the signer, built explicitly (CertGetCertificateChain for
//    the code-signing usage, with the certificates the signature carries,
//    revocation of the whole chain asked for) and judged by
//    CertVerifyCertificateChainPolicy with the Authenticode policy: a
//    trusted root, times valid, code-signing usage, nothing revoked. Wine's
//    WinVerifyTrust skips that judgement for SHA-256 certificates; on
//    Windows the two agree.
//  - When the signature carries an RFC 3161 time stamp, the chain is judged
//    at the stamp's time instead of now: a pack signed while its
//    certificate was valid stays good after the certificate expires, one
//    stamped after the expiry does not. The stamp itself must be sound: its
//    signature verifies, it stamps this signature's value, and its signer
//    chains to a trusted root with the time-stamping usage. An older
//    Authenticode counter-signature is taken as the system verified it (its
//    time is the signer's "verify as of" time; Wine fills in none).
//  - The signer's certificate is the maker's: its subject's common name is
//    the expected one and, when a thumbprint is expected too, its SHA-1
//    thumbprint is that one (build settings, cmake/maker-settings.cmake).
#pragma once
#include <windows.h>
#include <string>

namespace dl {

// Who must have signed the pack.
struct TExpectedPublisher {
    std::string CommonName;   // the leaf's subject CN, exactly; never empty
    std::string Thumbprint;   // 40 hexadecimal digits (any case); empty: not compared
};

// The maker, as built in.
TExpectedPublisher MakerPublisher();

struct TSignatureCheck {
    bool ok = false;
    LONG trustResult = 0;       // of WinVerifyTrust (0 when it passed)
    DWORD chainResult = 0;      // of the chain policy (0 when it passed)
    bool timestamped = false;   // judged at a time stamp's time
    FILETIME judgedAt = {};     // the time stamp's time when timestamped
    std::string publisher;      // the signer's common name
    std::string failure;        // what failed, for logs and tests
};

// Checks the file at path, read through file when given (an open handle of
// that file; the caller holds it so that it cannot change meanwhile).
TSignatureCheck VerifyAuthenticode(const std::string& path, HANDLE file,
                                   const TExpectedPublisher& expected);
// The same against the maker, opening the file by path.
TSignatureCheck VerifyAuthenticode(const std::string& path);

} // namespace dl
