#include "archive/Payload.h"

#include "system/Files.h"

#include <windows.h>

#include "archive/PayloadCrypto.h"
#include "archive/ZipBuilder.h"

#ifndef ILB_PASSPHRASE
#error "ILB_PASSPHRASE (the archive pass phrase) is a build setting"
#endif

namespace archive {

bool DecryptPayload(const std::string& path) {
    return ilb::DecryptFile(path, path + ".w", ILB_PASSPHRASE);
}

std::unique_ptr<ilb::PayloadDecryptor> NewPayloadDecryptor(
    std::function<bool(const uint8_t* data, size_t size)> write) {
    return std::unique_ptr<ilb::PayloadDecryptor>(
        new ilb::PayloadDecryptor(ILB_PASSPHRASE, std::move(write)));
}

bool UnzipSingle(TZipBuilder& zip, const std::string& path, const std::string& memberName) {
    std::string zipPath = path + ".w";
    zip.SetZipFileName(zipPath);
    if (zip.Count() != 1) return false;
    zip.FSpecArgs.assign(1, memberName);
    zip.Extract();
    if (zip.SuccessCnt() == 0) return false;
    DeleteFileA(zipPath.c_str());
    return true;
}

bool CheckDigest(const std::string& path, const std::string& digest) {
    std::string hex;
    if (!ilb::Md5HexOfFile(path, hex)) return false;
    return ilb::DigestEquals(hex, digest);
}

} // namespace archive

bool MoveByCopy(const std::string& source, const std::string& target) {
    // a read-only or hidden file at the target is replaced too
    if (!sys::CopyFileOver(source, target)) return false;
    return DeleteFileA(source.c_str()) != 0;
}
