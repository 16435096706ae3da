/*
 * Performs the payload steps on staged files. The build's pass phrase decrypts a payload into path
 * + ".w", and a zip component takes its single member out. The result is checked against an MD5
 * digest and moved into place. TMemberExtractor keeps one zip component of its own and reuses it,
 * so each extraction first sets the folders and the zip name.
 */
#include "archive/Payload.h"

#include "system/Files.h"

#include <windows.h>

#include "format/PayloadCrypto.h"
#include "archive/ZipBuilder.h"

#ifndef ILB_PASSPHRASE
#error "ILB_PASSPHRASE (the archive pass phrase) is a build setting"
#endif

namespace archive {

bool DecryptPayload(const std::string& path) {
    return ilb::DecryptFile(path, path + ".w", ILB_PASSPHRASE);
}

std::unique_ptr<ilb::PayloadDecryptor> NewPayloadDecryptor(
    std::function<bool(const uint8_t* data, size_t size)> write,
    std::function<void(size_t count, const std::function<void(size_t)>& work)> split) {
    return std::unique_ptr<ilb::PayloadDecryptor>(
        new ilb::PayloadDecryptor(ILB_PASSPHRASE, std::move(write), std::move(split)));
}

// The zip name must be set before Count() refers to that zip. The ".w" file is removed only after
// at least one member was extracted.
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

TMemberExtractor::TMemberExtractor(const std::string& password) : zip_(new TZipBuilder) {
    zip_->Unattended = true;   // and no pump: it may work on a thread without windows
    zip_->Password = password;
    zip_->ExtrOptions |= ExtrOverWrite;
}

TMemberExtractor::~TMemberExtractor() = default;

std::string TMemberExtractor::Extract(const std::string& zipPath, const std::string& memberName,
                                      const std::string& folder) {
    zip_->ExtrBaseDir = folder;
    zip_->TempDir = folder;
    zip_->SetZipFileName(zipPath);
    if (zip_->Count() != 1) return std::string();
    zip_->FSpecArgs.assign(1, memberName);
    if (zip_->Extract() == 0) return std::string();
    // stored folder names are dropped: the file is named as the member's last part
    const std::string& stored = zip_->Members().front();
    size_t cut = stored.find_last_of("/\\");
    std::string path = folder + (cut == std::string::npos ? stored : stored.substr(cut + 1));
    return sys::IsFile(path) ? path : std::string();
}

bool TMemberExtractor::ExtractFromMemory(const void* zip, uint64_t size,
                                         const std::string& memberName,
                                         const std::string& target) {
    // The component answers 0 on success, and any other code becomes false.
    return zip_->ExtractSingleFromMemory(zip, size, memberName, target) == 0;
}

bool TMemberExtractor::ExtractToMemory(const void* zip, uint64_t size,
                                       const std::string& memberName, uint64_t maxSize,
                                       std::vector<uint8_t>& out, uint32_t& dosDate) {
    return zip_->ExtractSingleToMemory(zip, size, memberName, maxSize, out, dosDate) == 0;
}

bool CheckDigest(const std::string& path, const std::string& digest) {
    std::string hex;
    if (!ilb::Md5HexOfFile(path, hex)) return false;
    return ilb::DigestEquals(hex, digest);
}

bool MoveByCopy(const std::string& source, const std::string& target) {
    // a read-only or hidden file at the target is replaced too
    if (!sys::CopyFileOver(source, target)) return false;
    // Source is deleted only after the copy succeeded, so a failed copy keeps the only version of
    // the file.
    return DeleteFileA(source.c_str()) != 0;
}

} // namespace archive
