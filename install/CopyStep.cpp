#include "install/CopyStep.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "install/Placement.h"
#include "install/StageSpace.h"
#include "system/Files.h"
#include "system/RunLog.h"
#include "system/UniqueHandle.h"

namespace install {

namespace {

const size_t kBlockSize = 1 << 16;

// The archive, read forward through one handle.
class TFileSource : public ilb::ByteSource {
public:
    explicit TFileSource(HANDLE h) : h_(h) {}
    size_t Read(void* buffer, size_t count) override {
        size_t total = 0;
        while (total < count) {
            DWORD want = DWORD(std::min<size_t>(count - total, 1u << 30)), got = 0;
            if (!ReadFile(h_, static_cast<char*>(buffer) + total, want, &got, nullptr) || got == 0)
                break;
            total += got;
        }
        return total;
    }

private:
    HANDLE h_;
};

Code HeaderCode(ilb::ReadStatus st) {
    switch (st) {
    case ilb::ReadStatus::ShortSignature: return Code::ShortSignature;
    case ilb::ReadStatus::BadSignature: return Code::BadSignature;
    default: return Code::ShortHeader;
    }
}

// Writes all of data; a device that takes only part of it (a disk filling
// up) is asked again for the rest, so that its refusal comes with its error.
bool WriteAll(HANDLE h, const char* data, size_t n) {
    while (n > 0) {
        DWORD written = 0;
        if (!WriteFile(h, data, DWORD(n), &written, nullptr)) return false;
        if (written == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        data += written;
        n -= written;
    }
    return true;
}

// Streams `size` payload bytes from the archive into a new file `staged`.
// Anything already lying there under that name is removed first (and a link
// planted under the name is replaced, never followed).
TStatus StagePayload(ilb::ByteSource& src, uint32_t size, const std::string& staged,
                     std::vector<char>& block) {
    if (!sys::DeleteFileForce(staged))
        return TStatus::Fail(Code::NotDecrypted, staged, "cannot replace the file lying there");
    sys::TFileHandle out(CreateFileA(staged.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!out) return TStatus::Fail(Code::NotDecrypted, staged, sys::SystemErrorText(GetLastError()));
    uint64_t left = size;
    while (left > 0) {
        size_t want = size_t(std::min<uint64_t>(left, block.size()));
        size_t got = src.Read(block.data(), want);
        if (got > 0 && !WriteAll(out.get(), block.data(), got)) {
            DWORD e = GetLastError();
            out.reset();
            DeleteFileA(staged.c_str());
            return TStatus::Fail(Code::NotDecrypted, staged, "cannot write: " + sys::SystemErrorText(e));
        }
        left -= got;
        if (got < want) {
            out.reset();
            DeleteFileA(staged.c_str());
            return TStatus::Fail(Code::NotDecrypted, staged,
                                 "the archive ends inside this payload (" +
                                     std::to_string(size - left) + " of " + std::to_string(size) +
                                     " bytes)");
        }
    }
    return TStatus();
}

// Removes what an entry staged (the payload, the decrypted zip, the member).
void DropStaged(const std::string& staged) {
    sys::DeleteFileForce(staged);
    sys::DeleteFileForce(staged + ".w");
}

TStatus EntryFails(Code code, const std::string& staged, const std::string& path,
                   const std::string& detail) {
    DropStaged(staged);
    return TStatus::Fail(code, path, detail);
}

// One entry from its payload on: stage, decrypt, unzip, check, place.
TStatus InstallEntry(ilb::ByteSource& src, const TCopyRequest& rq, TCopyHost& host,
                     const std::string& stageDir, const std::string& digest,
                     const ilb::EntryRecord& record, std::vector<char>& block) {
    const std::string name = ilb::StoredNameText(record);
    const std::string staged = stageDir + name;
    const std::string wrapped = staged + ".w";

    if (!sys::DeleteFileForce(wrapped))
        return TStatus::Fail(Code::NotDecrypted, wrapped, "cannot replace the file lying there");
    TStatus st = StagePayload(src, record.Size, staged, block);
    if (!st.Ok()) return st;

    if (!host.DecryptPayload(staged))
        return EntryFails(Code::NotDecrypted, staged, staged,
                          "cannot be decrypted" + SpaceNote(stageDir, record.Size));
    if (!sys::DeleteFileForce(staged))
        return EntryFails(Code::NotDecrypted, staged, staged, "cannot delete the encrypted form");

    if (!host.UnzipSingle(staged, name))
        return EntryFails(Code::NotUnzipped, staged, wrapped,
                          "not exactly one member extracted" +
                              SpaceNote(stageDir, ZipContentBytes(wrapped)));

    // held from here until placed: readable by others, but nobody may
    // write, rename or delete it meanwhile
    sys::TFileHandle held(CreateFileA(staged.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!held)
        return EntryFails(Code::DigestDiffers, staged, staged,
                          "cannot be held for the check: " + sys::SystemErrorText(GetLastError()));
    if (!host.CheckDigest(staged, digest)) {
        held.reset();
        return EntryFails(Code::DigestDiffers, staged, staged, "expected MD5 " + digest);
    }

    TPlacement plan = PlanPlacement(record.Kind, rq.update, rq.dirs, ilb::TargetName(record));
    switch (plan.action) {
    case Action::Move:
    case Action::MoveAndCopy:
        if (!sys::CopyFileOver(staged, plan.target)) {
            DWORD e = GetLastError();
            held.reset();
            return EntryFails(Code::NotPlaced, staged, plan.target, sys::SystemErrorText(e));
        }
        if (plan.action == Action::MoveAndCopy && !sys::CopyFileOver(staged, plan.secondTarget)) {
            DWORD e = GetLastError();
            held.reset();
            return EntryFails(Code::NotPlaced, staged, plan.secondTarget, sys::SystemErrorText(e));
        }
        break;
    case Action::ExtractPresets:
        if (!host.ExtractPresets(staged)) {
            held.reset();
            return EntryFails(Code::NotPlaced, staged, staged, "the presets zip lists no member");
        }
        break;
    case Action::Discard:
        break;
    }
    held.reset();
    // the move ends with the deletion of the staged file; for an entry that
    // is not installed the deletion is all there is
    if (!sys::DeleteFileForce(staged))
        return TStatus::Fail(Code::NotPlaced, staged, "cannot delete the staged file");
    switch (plan.action) {
    case Action::Move: sys::RunLog("placed " + plan.target); break;
    case Action::MoveAndCopy: sys::RunLog("placed " + plan.target + " and " + plan.secondTarget); break;
    case Action::ExtractPresets: sys::RunLog("unpacked " + name + " into " + plan.target); break;
    case Action::Discard: sys::RunLog("not installed: " + name + " (kind " + std::to_string(record.Kind) + ")"); break;
    }
    return TStatus();
}

} // namespace

bool FolderWritable(const std::string& dir) {
    for (int n = 0; n < 100; ++n) {
        std::string probe = dir + "~setup-probe-" + std::to_string(GetCurrentProcessId()) + "-" +
                            std::to_string(n) + ".tmp";
        HANDLE h = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return false;
}

TStageFolder TStageFolder::Choose(const std::string& setupDir) {
    TStageFolder s;
    if (FolderWritable(setupDir)) {
        s.path_ = setupDir;
        return s;
    }
    char temp[MAX_PATH + 1] = {};
    DWORD n = GetTempPathA(sizeof temp, temp);
    if (n == 0 || n > MAX_PATH) return s;
    std::string base = temp;
    if (base.back() != '\\') base += '\\';
    for (int i = 0; i < 100; ++i) {
        std::string dir = base + "CorvanaSetup-" + std::to_string(GetCurrentProcessId()) + "-" +
                          std::to_string(GetTickCount()) + "-" + std::to_string(i);
        // a folder that did not exist before: nobody else has put anything in it
        if (CreateDirectoryA(dir.c_str(), nullptr)) {
            s.path_ = dir + "\\";
            s.private_ = true;
            return s;
        }
    }
    return s;
}

TStageFolder::~TStageFolder() {
    if (private_ && !path_.empty()) RemoveDirectoryA(path_.c_str());
}

TStageFolder::TStageFolder(TStageFolder&& o) noexcept
    : path_(std::move(o.path_)), private_(o.private_) {
    o.path_.clear();
    o.private_ = false;
}

TStageFolder& TStageFolder::operator=(TStageFolder&& o) noexcept {
    if (this != &o) {
        if (private_ && !path_.empty()) RemoveDirectoryA(path_.c_str());
        path_ = std::move(o.path_);
        private_ = o.private_;
        o.path_.clear();
        o.private_ = false;
    }
    return *this;
}

TStatus RunCopyStep(const TCopyRequest& rq, TCopyHost& host) {
    DWORD attributes = GetFileAttributesA(rq.archivePath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return TStatus::Fail(Code::ArchiveMissing, rq.archivePath);
    // read-sharing only: nobody changes the archive while it is read
    sys::TFileHandle archive(CreateFileA(rq.archivePath.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                                         nullptr));
    TFileSource src(archive ? archive.get() : INVALID_HANDLE_VALUE);

    ilb::ArchiveHeader header;
    ilb::ReadStatus hs = ilb::ReadHeader(src, rq.scrambleKey, header);
    if (hs != ilb::ReadStatus::Ok)
        return TStatus::Fail(HeaderCode(hs), rq.archivePath, ilb::ReadStatusText(hs));
    host.HeaderRead(header);

    TStageFolder stage = TStageFolder::Choose(rq.setupDir);
    if (stage.Path().empty())
        return TStatus::Fail(Code::NotDecrypted, rq.setupDir, "no folder to stage the files in");
    sys::RunLog(std::string("staging in ") + (stage.IsPrivate() ? "the private folder " : "") + stage.Path());
    host.PrepareZip(stage.Path());

    std::vector<char> block(kBlockSize);
    for (uint32_t i = 0; i < header.EntryCount; ++i) {
        uint8_t n = 0;
        if (src.Read(&n, 1) < 1 || n < ilb::kMinDigestLength)
            return TStatus::Fail(Code::BadDigestLength, rq.archivePath,
                                 "entry " + std::to_string(i + 1));
        std::string digest(n, '\0');
        if (src.Read(&digest[0], n) < n)
            return TStatus::Fail(Code::ShortDigest, rq.archivePath,
                                 "entry " + std::to_string(i + 1));
        uint8_t rb[ilb::kRecordSize];
        if (src.Read(rb, sizeof rb) < sizeof rb)
            return TStatus::Fail(Code::BadRecord, rq.archivePath,
                                 "entry " + std::to_string(i + 1) + ": fewer than 32 record bytes");
        ilb::ScrambleBytes(rb, sizeof rb, rq.scrambleKey);
        ilb::EntryRecord record = ilb::DecodeRecord(rb);
        std::string name = ilb::StoredNameText(record);
        // nothing is written under a name that is not a plain, installable
        // file name (device names, trailing dots, the setup's own files ...)
        if (!std::memchr(rb + 4, 0, 24) || !ilb::InstallableName(name))
            return TStatus::Fail(Code::BadRecord, rq.archivePath,
                                 "entry " + std::to_string(i + 1) +
                                     ": stored name cannot be installed");

        host.EntryStarted(i, header.EntryCount, ilb::TargetName(record));
        TStatus st = InstallEntry(src, rq, host, stage.Path(), digest, record, block);
        if (!st.Ok()) return st;
    }
    return TStatus();
}

} // namespace install
