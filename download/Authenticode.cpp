#include "download/Authenticode.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <string>
#include <vector>

#include "system/RunLog.h"

namespace dl {

namespace {

std::string Hex(unsigned long v) { return sys::HexCode(DWORD(v)); }

// The signer's chain judged by the Authenticode policy.
DWORD CheckSignerChain(HANDLE stateData, std::string& failure) {
    CRYPT_PROVIDER_DATA* prov = WTHelperProvDataFromStateData(stateData);
    CRYPT_PROVIDER_SGNR* signer = prov ? WTHelperGetProvSignerFromChain(prov, 0, FALSE, 0) : nullptr;
    if (!signer || signer->csCertChain == 0 || !signer->pasCertChain ||
        !signer->pasCertChain[0].pCert) {
        failure = "no signer certificate";
        return (DWORD)TRUST_E_NOSIGNATURE;
    }
    PCCERT_CONTEXT leaf = signer->pasCertChain[0].pCert;

    char codeSigning[] = szOID_PKIX_KP_CODE_SIGNING;
    LPSTR usages[] = {codeSigning};
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof para;
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    // the certificates carried by the signature are in the leaf's own store
    if (!CertGetCertificateChain(nullptr, leaf, nullptr, leaf->hCertStore, &para, 0, nullptr,
                                 &chain) ||
        !chain) {
        DWORD e = GetLastError();
        failure = "no chain for the signer: " + Hex(e);
        return e ? e : (DWORD)CERT_E_CHAINING;
    }
    AUTHENTICODE_EXTRA_CERT_CHAIN_POLICY_PARA extra{};
    extra.cbSize = sizeof extra;
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &extra;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    BOOL called = CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_AUTHENTICODE, chain, &policy,
                                                   &status);
    CertFreeCertificateChain(chain);
    if (!called) {
        failure = "chain policy not applied";
        return (DWORD)CERT_E_CHAINING;
    }
    if (status.dwError != 0)
        failure = "signer chain refused: " + Hex(status.dwError);
    return status.dwError;
}

} // namespace

TSignatureCheck VerifyAuthenticode(const std::string& path) {
    TSignatureCheck result;
    int n = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    std::vector<wchar_t> wide(n > 0 ? n : 1);
    if (n <= 0 || !MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), n)) {
        result.failure = "bad path";
        return result;
    }
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof file;
    file.pcwszFilePath = wide.data();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_REVOCATION_CHECK_NONE;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    result.trustResult = WinVerifyTrust((HWND)INVALID_HANDLE_VALUE, &action, &data);
    if (result.trustResult != 0)
        result.failure = "WinVerifyTrust: " + Hex((unsigned long)result.trustResult);
    else
        result.chainResult = CheckSignerChain(data.hWVTStateData, result.failure);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust((HWND)INVALID_HANDLE_VALUE, &action, &data);
    result.ok = result.trustResult == 0 && result.chainResult == 0;
    return result;
}

} // namespace dl
