/*
 * Makes folders under fresh random names with an access list for administrators only.
 * CreateAdminOnlyFolder draws names from RandomHex16 and retries only while a name is already
 * taken. It keeps the error of the last attempt for its caller.
 */
#include "system/PrivateFolder.h"

#include <windows.h>
#include <sddl.h>
#include <wincrypt.h>

namespace sys {

std::string RandomHex16() {
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL,
                              CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
        return {};
    BYTE bytes[8] = {};
    BOOL ok = CryptGenRandom(provider, sizeof bytes, bytes);
    CryptReleaseContext(provider, 0);
    if (!ok)
        return {};
    std::string out;
    // High nibble first: the byte 0x3A becomes "3a", so 8 bytes give 16 digits.
    for (BYTE b : bytes) {
        out += "0123456789abcdef"[b >> 4];
        out += "0123456789abcdef"[b & 15];
    }
    return out;
}

std::string CreateAdminOnlyFolder(const std::string& parent, const std::string& prefix) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kAdminOnlySddl, SDDL_REVISION_1, &sd,
                                                              nullptr))
        return {};
    SECURITY_ATTRIBUTES sa = {sizeof sa, sd, FALSE};
    std::string made;
    DWORD error = ERROR_ALREADY_EXISTS;
    // At most 8 names are drawn. Only ERROR_ALREADY_EXISTS leads to another try.
    for (int attempt = 0; attempt < 8 && made.empty(); ++attempt) {
        std::string random = RandomHex16();
        if (random.empty()) {
            error = GetLastError();
            break;
        }
        std::string path = parent + prefix + random;
        if (CreateDirectoryA(path.c_str(), &sa))
            made = path + "\\";
        else if ((error = GetLastError()) != ERROR_ALREADY_EXISTS)
            break;   // no room, no rights, no parent: another name will not help
    }
    LocalFree(sd);
    // The saved error is set again after LocalFree, so the caller sees the error of the creation.
    if (made.empty())
        SetLastError(error);
    return made;
}

} // namespace sys
