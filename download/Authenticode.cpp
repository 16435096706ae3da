/*
 * Decides whether a downloaded file carries a valid Authenticode signature by the expected
 * publisher. VerifyAuthenticode runs WinVerifyTrust first and keeps its state open, so that
 * CheckSigner can read the signer the system found. CheckSigner compares the leaf certificate's
 * common name and thumbprint and looks for an RFC 3161 time stamp through StampTime. It then hands
 * the leaf to JudgeChain, which builds and judges the chain at the stamp's time or at the current
 * time. StampTime decodes the stamp token with the small Der reader and ReadTstInfo, rehashes the
 * signature with Digest and checks the stamp's own signer through JudgeChain as well. All results
 * go into one TSignatureCheck, and the WinVerifyTrust state is closed after the checks on both
 * outcomes.
 */
#include "download/Authenticode.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cryptopp/sha.h>

#include <cstring>
#include <string>
#include <vector>

#include "MakerAddresses.h"   // generated: the maker's publisher (build settings)
#include "system/RunLog.h"

namespace dl {

// Both values come from macros in the generated MakerAddresses.h. An empty thumbprint there turns
// off the thumbprint comparison in CheckSigner, while an empty name fails every check.
TExpectedPublisher MakerPublisher() {
    return TExpectedPublisher{CORVANA_PACK_PUBLISHER, CORVANA_PACK_THUMBPRINT};
}

namespace {

// Both encodings are requested because the message and store calls below read certificate data and
// PKCS #7 data alike.
const DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
// StampTime compares this with strcmp against the object identifier of each unauthenticated
// attribute.
const char kRfc3161CounterSign[] = "1.3.6.1.4.1.311.3.3.1";
// Digest accepts exactly these two identifiers and compares them as dotted text with what
// ReadTstInfo builds. Any other identifier yields an empty digest, which never equals a non-empty
// stamp hash.
const char kOidSha256[] = "2.16.840.1.101.3.4.2.1";
const char kOidSha1[] = "1.3.14.3.2.26";

// Formats a code through sys::HexCode for the failure texts and the run log.
std::string Hex(unsigned long v) { return sys::HexCode(DWORD(v)); }

// Revocation states the system could not learn: they do not fail a check
// (a revoked certificate does).
bool RevocationUnknown(LONG r) {
    // Only these three codes are forgiven. VerifyAuthenticode logs them and resets the result to
    // 0, so any other code, a revocation included, still fails.
    return r == (LONG)CERT_E_REVOCATION_FAILURE || r == (LONG)CRYPT_E_REVOCATION_OFFLINE ||
           r == (LONG)CRYPT_E_NO_REVOCATION_CHECK;
}

// ---- a minimal DER reader (the time-stamp token's TSTInfo)

struct Der {
    // A view of [p, end) over bytes it does not own. Next moves p past one element and narrows
    // content to that element's value.
    const BYTE* p;
    const BYTE* end;
    // Reads one element: its tag, and its content as [content, next).
    bool Next(BYTE& tag, Der& content) {
        // Two bytes are needed, one for the tag and one for the first length byte.
        if (end - p < 2)
            return false;
        tag = p[0];
        size_t len = p[1];
        const BYTE* q = p + 2;
        // In the long form the low seven bits count the big-endian length bytes that follow. For
        // example, 82 01 F4 gives 0x01F4 = 500. A count of 0 or above 4 is refused, and so is a
        // count that runs past end.
        if (len & 0x80) {
            size_t n = len & 0x7F;
            if (n == 0 || n > 4 || size_t(end - q) < n)
                return false;
            len = 0;
            for (size_t i = 0; i < n; ++i)
                len = (len << 8) | *q++;
        }
        // The content must end at or before end, so a truncated element makes the read fail.
        if (size_t(end - q) < len)
            return false;
        content = Der{q, q + len};
        // p moves past the whole element, so the next call reads the element's sibling.
        p = q + len;
        return true;
    }
};

// "YYYYMMDDhhmmss[.f...]Z" to a FILETIME.
bool GeneralizedTime(const Der& d, FILETIME& out) {
    std::string s(reinterpret_cast<const char*>(d.p), d.end - d.p);
    // The text needs the 14 digits and the closing Z. Fractional seconds between them are accepted
    // but not read, so milliseconds stay 0.
    if (s.size() < 15 || s.back() != 'Z')
        return false;
    for (size_t i = 0; i < 14; ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    // Each field is taken from a fixed position after the digit check, so stoi only ever sees
    // digits. For example, positions 4 and 5 hold the month.
    auto num = [&](size_t at, size_t n) { return WORD(std::stoi(s.substr(at, n))); };
    SYSTEMTIME st = {};
    st.wYear = num(0, 4);
    st.wMonth = num(4, 2);
    st.wDay = num(6, 2);
    st.wHour = num(8, 2);
    st.wMinute = num(10, 2);
    st.wSecond = num(12, 2);
    // SystemTimeToFileTime refuses impossible fields such as month 13, which fails the read.
    return SystemTimeToFileTime(&st, &out) != 0;
}

// TSTInfo: the hash algorithm and hash of the stamped data, and the time.
bool ReadTstInfo(const BYTE* data, size_t size, std::string& hashOid, std::string& hash,
                 FILETIME& genTime) {
    Der all{data, data + size}, tst, item;
    BYTE tag = 0;
    // the content may come with its OCTET STRING wrapper
    if (size > 0 && data[0] == 0x04) {
        Der inner;
        if (!all.Next(tag, inner))
            return false;
        all = inner;
    }
    if (!all.Next(tag, tst) || tag != 0x30)
        return false;
    // The fields must come in fixed order: version INTEGER, policy OID, then the imprint SEQUENCE
    // holding an algorithm SEQUENCE with its OID, followed by the hash OCTET STRING. Any other tag
    // fails the read.
    if (!tst.Next(tag, item) || tag != 0x02)   // version
        return false;
    if (!tst.Next(tag, item) || tag != 0x06)   // policy
        return false;
    Der imprint, algorithm, oid, digest;
    if (!tst.Next(tag, imprint) || tag != 0x30 || !imprint.Next(tag, algorithm) || tag != 0x30 ||
        !algorithm.Next(tag, oid) || tag != 0x06 || !imprint.Next(tag, digest) || tag != 0x04)
        return false;
    // the OID in dotted form
    std::string dotted;
    // Each arc is base-128, and a set high bit means more bytes follow. The first encoded value
    // holds two arcs: below 80 they are value/40 and value%40, and from 80 on the first arc is 2
    // and the second is value-80. For example, byte 0x2B (43) gives "1.3".
    unsigned long value = 0;
    for (const BYTE* b = oid.p; b < oid.end; ++b) {
        value = (value << 7) | (*b & 0x7F);
        if (*b & 0x80)
            continue;
        if (dotted.empty())
            dotted = std::to_string(value < 80 ? value / 40 : 2) + "." +
                     std::to_string(value < 80 ? value % 40 : value - 80);
        else
            dotted += "." + std::to_string(value);
        value = 0;
    }
    // hashOid and hash are set before the serial and genTime are checked, so they can be filled
    // even when the call returns false.
    hashOid = dotted;
    hash.assign(reinterpret_cast<const char*>(digest.p), digest.end - digest.p);
    if (!tst.Next(tag, item) || tag != 0x02)   // serial number
        return false;
    // Tag 0x18 is GeneralizedTime. The serial number's value is skipped.
    if (!tst.Next(tag, item) || tag != 0x18)   // genTime
        return false;
    return GeneralizedTime(item, genTime);
}

// Returns the raw digest bytes so they can be compared byte for byte with the stamp's hash. An
// unknown algorithm gives an empty string.
std::string Digest(const std::string& oid, const BYTE* data, size_t size) {
    if (oid == kOidSha256) {
        std::string out(CryptoPP::SHA256::DIGESTSIZE, '\0');
        CryptoPP::SHA256().CalculateDigest(reinterpret_cast<CryptoPP::byte*>(&out[0]), data, size);
        return out;
    }
    if (oid == kOidSha1) {
        std::string out(CryptoPP::SHA1::DIGESTSIZE, '\0');
        CryptoPP::SHA1().CalculateDigest(reinterpret_cast<CryptoPP::byte*>(&out[0]), data, size);
        return out;
    }
    return {};
}

// Owns the stamp message, the store opened over it and the signer certificate taken from that
// store. The destructor frees them in reverse: the certificate before its store, and the store
// before the message it was opened on.
struct TMsg {
    HCRYPTMSG h = nullptr;
    HCERTSTORE store = nullptr;
    PCCERT_CONTEXT cert = nullptr;
    ~TMsg() {
        if (cert) CertFreeCertificateContext(cert);
        if (store) CertCloseStore(store, 0);
        if (h) CryptMsgClose(h);
    }
};

// Builds the chain of cert at time (null: now) for usage over the extra
// store, and judges it by policy. 0 or the failure.
DWORD JudgeChain(PCCERT_CONTEXT cert, FILETIME* time, HCERTSTORE extra, const char* usage,
                 LPCSTR policyOid, std::string& failure, const char* what) {
    // The usage array takes non-const strings, so the usage is copied into a local buffer.
    // Anything past 63 characters is cut.
    char usageCopy[64];
    lstrcpynA(usageCopy, usage, sizeof usageCopy);
    LPSTR usages[] = {usageCopy};
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof para;
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    // Revocation is requested for the whole chain, and a null time means now. If the call fails
    // without setting a last error, a nonzero code is still returned, so a missing chain never
    // reports 0.
    if (!CertGetCertificateChain(nullptr, cert, time, extra, &para,
                                 CERT_CHAIN_REVOCATION_CHECK_CHAIN, nullptr, &chain) ||
        !chain) {
        DWORD e = GetLastError();
        failure = std::string("no chain for the ") + what + ": " + Hex(e);
        return e ? e : (DWORD)CERT_E_CHAINING;
    }
    // A revoked certificate is caught separately here because the policy below is told to overlook
    // every unknown revocation state.
    if (chain->TrustStatus.dwErrorStatus & CERT_TRUST_IS_REVOKED) {
        CertFreeCertificateChain(chain);
        failure = std::string(what) + " chain revoked";
        return (DWORD)CRYPT_E_REVOKED;
    }
    AUTHENTICODE_EXTRA_CERT_CHAIN_POLICY_PARA extra2{};
    extra2.cbSize = sizeof extra2;
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    // a revocation state the system cannot learn is no failure
    policy.dwFlags = CERT_CHAIN_POLICY_IGNORE_ALL_REV_UNKNOWN_FLAGS;
    // Only the Authenticode policy takes the extra parameters. The base policy, used for the time
    // stamp signer, gets none.
    if (policyOid == CERT_CHAIN_POLICY_AUTHENTICODE)
        policy.pvExtraPolicyPara = &extra2;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    BOOL called = CertVerifyCertificateChainPolicy(policyOid, chain, &policy, &status);
    CertFreeCertificateChain(chain);
    if (!called) {
        failure = std::string(what) + " chain policy not applied";
        return (DWORD)CERT_E_CHAINING;
    }
    if (status.dwError != 0)
        failure = std::string(what) + " chain refused: " + Hex(status.dwError);
    // 0 means the chain is accepted. Any other value is returned and also named in failure.
    return status.dwError;
}

// An RFC 3161 time stamp over the signer's signature: false (no failure)
// when there is none; false with failure set when there is one that does
// not hold.
bool StampTime(const CMSG_SIGNER_INFO* signer, FILETIME& when, std::string& failure) {
    const CRYPT_ATTRIBUTE* stamp = nullptr;
    // If several stamp attributes are present, the last one is used, and only its first value is
    // decoded below.
    for (DWORD i = 0; i < signer->UnauthAttrs.cAttr; ++i)
        if (signer->UnauthAttrs.rgAttr[i].pszObjId &&
            std::strcmp(signer->UnauthAttrs.rgAttr[i].pszObjId, kRfc3161CounterSign) == 0 &&
            signer->UnauthAttrs.rgAttr[i].cValue > 0)
            stamp = &signer->UnauthAttrs.rgAttr[i];
    if (!stamp)
        return false;
    TMsg msg;
    msg.h = CryptMsgOpenToDecode(kEncoding, 0, 0, 0, nullptr, nullptr);
    if (!msg.h ||
        !CryptMsgUpdate(msg.h, stamp->rgValue[0].pbData, stamp->rgValue[0].cbData, TRUE)) {
        failure = "time stamp unreadable";
        return false;
    }
    DWORD size = 0;
    // The first call learns the size and the second fills the buffer. A size of 0 counts as no
    // content.
    CryptMsgGetParam(msg.h, CMSG_CONTENT_PARAM, 0, nullptr, &size);
    std::vector<BYTE> content(size);
    if (size == 0 || !CryptMsgGetParam(msg.h, CMSG_CONTENT_PARAM, 0, content.data(), &size)) {
        failure = "time stamp without content";
        return false;
    }
    std::string hashOid, hash;
    // ReadTstInfo fills when even if a later check fails, but CheckSigner only uses it when this
    // function returns true.
    if (!ReadTstInfo(content.data(), size, hashOid, hash, when)) {
        failure = "time stamp content unreadable";
        return false;
    }
    // it stamps this signature
    if (hash.empty() || Digest(hashOid, signer->EncryptedHash.pbData,
                               signer->EncryptedHash.cbData) != hash) {
        failure = "time stamp is not over this signature";
        return false;
    }
    // its own signature holds, by a certificate it carries
    DWORD infoSize = 0;
    // The signer's issuer and serial, taken from the message, find its certificate among those the
    // message carries, opened below as a store over the message.
    CryptMsgGetParam(msg.h, CMSG_SIGNER_CERT_INFO_PARAM, 0, nullptr, &infoSize);
    std::vector<BYTE> info(infoSize);
    if (infoSize == 0 ||
        !CryptMsgGetParam(msg.h, CMSG_SIGNER_CERT_INFO_PARAM, 0, info.data(), &infoSize)) {
        failure = "time stamp without signer";
        return false;
    }
    msg.store = CertOpenStore(CERT_STORE_PROV_MSG, kEncoding, 0, 0, msg.h);
    msg.cert = msg.store ? CertGetSubjectCertificateFromStore(
                               msg.store, kEncoding, reinterpret_cast<CERT_INFO*>(info.data()))
                         : nullptr;
    if (!msg.cert ||
        !CryptMsgControl(msg.h, 0, CMSG_CTRL_VERIFY_SIGNATURE, msg.cert->pCertInfo)) {
        failure = "time stamp signature does not verify";
        return false;
    }
    // and its signer is a time-stamping authority of a trusted root, at
    // the stamp's time
    std::string chainFailure;
    // The stamp signer's chain is judged at the stamp's own time, with the message's certificates
    // as the extra store, for the time-stamping usage under the base policy.
    if (JudgeChain(msg.cert, &when, msg.store, szOID_PKIX_KP_TIMESTAMP_SIGNING,
                   CERT_CHAIN_POLICY_BASE, chainFailure, "time stamp signer") != 0) {
        failure = chainFailure;
        return false;
    }
    return true;
}

std::string CommonName(PCCERT_CONTEXT cert) {
    char name[512] = {};
    // The returned count includes the terminating null, so 1 means an empty name. A five-letter
    // name gives n = 6, and five characters are kept.
    DWORD n = CertGetNameStringA(cert, CERT_NAME_ATTR_TYPE, 0, (void*)szOID_COMMON_NAME, name,
                                 sizeof name);
    return n > 1 ? std::string(name, n - 1) : std::string();
}

std::string Thumbprint(PCCERT_CONTEXT cert) {
    // Twenty bytes hold a SHA-1 hash. Each byte becomes two upper-case digits, so 0xA7 gives "A7"
    // and the whole result is 40 digits.
    BYTE hash[20];
    DWORD size = sizeof hash;
    if (!CertGetCertificateContextProperty(cert, CERT_SHA1_HASH_PROP_ID, hash, &size))
        return {};
    std::string out;
    for (DWORD i = 0; i < size; ++i) {
        out += "0123456789ABCDEF"[hash[i] >> 4];
        out += "0123456789ABCDEF"[hash[i] & 15];
    }
    return out;
}

bool SameHex(const std::string& a, const std::string& b) {
    // lstrcmpiA ignores case, so the upper-case output of Thumbprint matches an expected value
    // written in either case.
    return a.size() == b.size() && lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

// The signer: the maker's certificate, with a chain judged at the time
// stamp's time (or now).
DWORD CheckSigner(HANDLE stateData, const TExpectedPublisher& expected, TSignatureCheck& result) {
    // The provider data comes from the state WinVerifyTrust left open. Signer 0 and entry 0 of its
    // chain give the certificate checked as the leaf.
    CRYPT_PROVIDER_DATA* prov = WTHelperProvDataFromStateData(stateData);
    CRYPT_PROVIDER_SGNR* signer = prov ? WTHelperGetProvSignerFromChain(prov, 0, FALSE, 0) : nullptr;
    if (!signer || signer->csCertChain == 0 || !signer->pasCertChain ||
        !signer->pasCertChain[0].pCert || !signer->psSigner) {
        result.failure = "no signer certificate";
        return (DWORD)TRUST_E_NOSIGNATURE;
    }
    PCCERT_CONTEXT leaf = signer->pasCertChain[0].pCert;
    result.publisher = CommonName(leaf);
    // The name must match exactly, and an empty expectation fails, so a missing build setting
    // rejects every pack.
    if (expected.CommonName.empty() || result.publisher != expected.CommonName) {
        result.failure = "signed by \"" + result.publisher + "\", not by the maker";
        return (DWORD)CERT_E_WRONG_USAGE;
    }
    if (!expected.Thumbprint.empty() && !SameHex(Thumbprint(leaf), expected.Thumbprint)) {
        result.failure = "signed by another certificate of that name (" + Thumbprint(leaf) + ")";
        return (DWORD)CERT_E_WRONG_USAGE;
    }
    FILETIME when = {};
    std::string stampFailure;
    result.timestamped = StampTime(signer->psSigner, when, stampFailure);
    // A stamp that is present but does not hold fails the whole check, even though the signature
    // itself already passed WinVerifyTrust.
    if (!stampFailure.empty()) {
        result.failure = stampFailure;
        return (DWORD)TRUST_E_TIME_STAMP;
    }
    // This runs only when no RFC 3161 stamp was found. A zero time means nothing was filled in,
    // and the chain is then judged at the current time.
    if (!result.timestamped && signer->csCounterSigners > 0 && signer->pasCounterSigners) {
        // an Authenticode (PKCS #9) counter-signature: the system has
        // verified it already and judges the signer at its time
        when = signer->sftVerifyAsOf;
        result.timestamped = when.dwLowDateTime != 0 || when.dwHighDateTime != 0;
    }
    if (result.timestamped)
        result.judgedAt = when;
    // the certificates carried by the signature are in the leaf's own store
    return JudgeChain(leaf, result.timestamped ? &when : nullptr, leaf->hCertStore,
                      szOID_PKIX_KP_CODE_SIGNING, CERT_CHAIN_POLICY_AUTHENTICODE, result.failure,
                      "signer");
}

} // namespace

TSignatureCheck VerifyAuthenticode(const std::string& path, HANDLE file,
                                   const TExpectedPublisher& expected) {
    TSignatureCheck result;
    // The path is converted from the ANSI code page. The first call returns the length including
    // the terminating null.
    int n = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    std::vector<wchar_t> wide(n > 0 ? n : 1);
    if (n <= 0 || !MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), n)) {
        result.failure = "bad path";
        return result;
    }
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof fileInfo;
    fileInfo.pcwszFilePath = wide.data();
    // With a usable handle the system reads through that handle; otherwise it opens pcwszFilePath.
    fileInfo.hFile = file && file != INVALID_HANDLE_VALUE ? file : nullptr;
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    // VERIFY leaves the state in hWVTStateData for CheckSigner. The CLOSE call further down
    // releases it and is reached on both branches.
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    result.trustResult = WinVerifyTrust((HWND)INVALID_HANDLE_VALUE, &action, &data);
    if (RevocationUnknown(result.trustResult)) {
        sys::RunLog("signature of " + path + ": revocation state unknown (" +
                    Hex((unsigned long)result.trustResult) + "), judged without it");
        result.trustResult = 0;
    }
    if (result.trustResult != 0)
        result.failure = "WinVerifyTrust: " + Hex((unsigned long)result.trustResult);
    else
        result.chainResult = CheckSigner(data.hWVTStateData, expected, result);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust((HWND)INVALID_HANDLE_VALUE, &action, &data);
    result.ok = result.trustResult == 0 && result.chainResult == 0;
    return result;
}

TSignatureCheck VerifyAuthenticode(const std::string& path) {
    return VerifyAuthenticode(path, nullptr, MakerPublisher());
}

} // namespace dl
