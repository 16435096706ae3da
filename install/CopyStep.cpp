#include "install/CopyStep.h"

#include <windows.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "archive/Payload.h"
#include "format/PayloadCrypto.h"
#include "archive/ZipBuilder.h"
#include "install/Placement.h"
#include "install/ReadAhead.h"
#include "install/StageSpace.h"
#include "system/ArchiveNames.h"
#include "system/Files.h"
#include "system/Process.h"
#include "system/RunLog.h"
#include "system/UniqueHandle.h"

namespace install {

using product::Code;
using product::TStatus;

namespace {
// The installed name of an entry in this system's code page (the reader has
// refused every name that has no place there).
std::string InstalledName(const ilb::EntryRecord& record) {
    std::string ansi;
    return sys::ArchiveNameAsAnsi(ilb::TargetName(record), ansi) ? ansi : ilb::TargetName(record);
}
} // namespace

namespace {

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

// The run log's line of a placed entry.
void LogPlaced(const TPlacement& plan, const std::string& name, const ilb::EntryRecord& record) {
    switch (plan.action) {
    case Action::Move: sys::RunLog("placed " + plan.target); break;
    case Action::MoveAndCopy: sys::RunLog("placed " + plan.target + " and " + plan.secondTarget); break;
    case Action::ExtractPresets: sys::RunLog("unpacked " + name + " into " + plan.target); break;
    case Action::Discard: sys::RunLog("not installed: " + name + " (kind " + std::to_string(record.Kind) + ")"); break;
    }
}

// A target in a shared data folder is written only while that folder still
// is the one the tree made; a refusal carries the folder's own code.
TStatus CheckTargetFolders(const TCopyRequest& rq, const TPlacement& plan) {
    if (!rq.dataFolders || (plan.action != Action::Move && plan.action != Action::MoveAndCopy))
        return TStatus();
    for (const std::string* target : {&plan.target, &plan.secondTarget}) {
        if (target->empty())
            continue;
        TStatus st = rq.dataFolders->Recheck(sys::FolderOf(*target));
        if (!st.Ok())
            return st;
    }
    return TStatus();
}

// An entry whose member the reader holds in memory, checked there: its
// digest against the entry's, and the bytes to the target(s), each written
// beside its target and renamed over it as CopyFileOver does.
TStatus PlaceFromMemory(TPayloadOps& payload, const std::string& staged, const TReadEntry& entry,
                        const TMemberInMemory& member, const TPlacement& plan) {
    if (!payload.CheckComputedDigest(member.md5, entry.digest))
        return EntryFails(Code::DigestDiffers, staged, staged, "expected MD5 " + entry.digest);
    const std::vector<uint8_t>& bytes = member.bytes;
    if (plan.action == Action::Move || plan.action == Action::MoveAndCopy) {
        if (!sys::WriteFileOver(bytes.data(), bytes.size(), member.time, plan.target))
            return EntryFails(Code::NotPlaced, staged, plan.target,
                              sys::SystemErrorText(GetLastError()));
        if (plan.action == Action::MoveAndCopy &&
            !sys::WriteFileOver(bytes.data(), bytes.size(), member.time, plan.secondTarget))
            return EntryFails(Code::NotPlaced, staged, plan.secondTarget,
                              sys::SystemErrorText(GetLastError()));
    }
    LogPlaced(plan, ilb::StoredNameText(entry.record), entry.record);
    return TStatus();
}

// Makes the decrypted zip of the entry the file S.w, for the zip
// component's unzip: the reader's scratch file renamed, or the bytes it
// handed over written out (and let go).
bool StageZip(TReadEntry& entry, const std::string& wrapped) {
    if (auto* zip = std::get_if<TZipInMemory>(&entry.form)) {
        if (!sys::WriteNewFile(wrapped, zip->bytes.data(), zip->bytes.size(), 0)) return false;
        zip->bytes = std::vector<uint8_t>();
        return true;
    }
    TScratchFile& file = entry.As<TZipInFile>().file;
    if (!MoveFileExA(file.Path().c_str(), wrapped.c_str(), 0)) return false;
    file.Release();
    return true;
}

// One entry from its decrypted payload on: unzip, check, place, by the one
// placement plan of its kind.
TStatus InstallEntry(const TCopyRequest& rq, TCopyProgress& progress, TPayloadOps& payload,
                     const std::string& stageDir, TReadEntry& entry,
                     archive::TMemberExtractor& unzip) {
    const ilb::EntryRecord& record = entry.record;
    const std::string& digest = entry.digest;
    const std::string name = ilb::StoredNameText(record);
    const std::string staged = stageDir + name;
    const std::string wrapped = staged + ".w";

    if (!sys::DeleteFileForce(wrapped))
        return TStatus::Fail(Code::NotDecrypted, wrapped, "cannot replace the file lying there");
    if (!sys::DeleteFileForce(staged))
        return TStatus::Fail(Code::NotDecrypted, staged, "cannot replace the file lying there");
    if (const auto* failed = std::get_if<TPayloadFailed>(&entry.form)) return failed->status;
    // a zip handed over in memory: its member is taken out here, as the
    // reader does while this thread is busy
    if (const auto* zip = std::get_if<TZipInMemory>(&entry.form)) {
        TMemberInMemory member;
        if (TakeMemberIntoMemory(unzip, zip->bytes, name, member)) entry.form = std::move(member);
    }
    const TPlacement plan = PlanPlacement(record.Kind, rq.update, rq.dirs, InstalledName(record));

    if (auto* member = std::get_if<TMemberInMemory>(&entry.form)) {
        if (plan.action != Action::ExtractPresets) {
            TStatus st = CheckTargetFolders(rq, plan);
            if (!st.Ok()) return EntryFails(st.code, staged, st.path, st.detail);
            return PlaceFromMemory(payload, staged, entry, *member, plan);
        }
        // the zip component unpacks the presets from a file: staged as any other
        if (!sys::WriteNewFile(staged, member->bytes.data(), member->bytes.size(), member->time))
            return EntryFails(Code::NotUnzipped, staged, staged,
                              "cannot stage the extracted member: " +
                                  sys::SystemErrorText(GetLastError()));
        member->bytes = std::vector<uint8_t>();
    } else if (auto* member = std::get_if<TMemberInFile>(&entry.form)) {
        // the reader has taken the member out already: it becomes S
        if (!MoveFileExA(member->file.Path().c_str(), staged.c_str(), 0))
            return EntryFails(Code::NotUnzipped, staged, staged,
                              "cannot stage the extracted member: " +
                                  sys::SystemErrorText(GetLastError()));
        member->file.Release();
    } else {
        if (!StageZip(entry, wrapped))
            return EntryFails(Code::NotDecrypted, staged, staged,
                              "cannot stage the decrypted payload: " +
                                  sys::SystemErrorText(GetLastError()));
        if (!payload.UnzipSingle(staged, name))
            return EntryFails(Code::NotUnzipped, staged, wrapped,
                              "not exactly one member extracted" +
                                  SpaceNote(stageDir, ZipContentBytes(wrapped)));
    }

    // held from here until placed: readable by others, but nobody may
    // write, rename or delete it meanwhile
    sys::TFileHandle held(CreateFileA(staged.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!held)
        return EntryFails(Code::DigestDiffers, staged, staged,
                          "cannot be held for the check: " + sys::SystemErrorText(GetLastError()));
    if (!payload.CheckDigest(staged, digest)) {
        held.reset();
        return EntryFails(Code::DigestDiffers, staged, staged, "expected MD5 " + digest);
    }

    if (TStatus st = CheckTargetFolders(rq, plan); !st.Ok()) {
        held.reset();
        return EntryFails(st.code, staged, st.path, st.detail);
    }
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
        if (!progress.ExtractPresets(staged)) {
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
    LogPlaced(plan, name, record);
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
    const std::string base = sys::TempFolder();
    if (base.empty()) return s;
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

void TZipPayloadOps::PrepareUnzip(const std::string& stageDir, const std::string& password) {
    zip_.Password = password;
    zip_.TempDir = stageDir;
    zip_.ExtrBaseDir = stageDir;
    zip_.ExtrOptions |= archive::ExtrOverWrite;
}

bool TZipPayloadOps::UnzipSingle(const std::string& staged, const std::string& memberName) {
    return archive::UnzipSingle(zip_, staged, memberName);
}

bool TZipPayloadOps::CheckDigest(const std::string& staged, const std::string& digest) {
    return archive::CheckDigest(staged, digest);
}

bool TZipPayloadOps::CheckComputedDigest(const std::string& md5, const std::string& digest) {
    return ilb::DigestEquals(md5, digest);
}

TStatus RunCopyStep(const TCopyRequest& rq, TCopyProgress& progress, TPayloadOps& payload) {
    if (!sys::IsFile(rq.archivePath)) return TStatus::Fail(Code::ArchiveMissing, rq.archivePath);
    // read-sharing only: nobody changes the archive while it is read
    sys::TFileHandle archive(CreateFileA(rq.archivePath.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                                         nullptr));
    TFileSource src(archive ? archive.get() : INVALID_HANDLE_VALUE);

    ilb::ArchiveHeader header;
    ilb::ReadStatus hs = ilb::ReadHeader(src, rq.scrambleKey, header);
    if (hs != ilb::ReadStatus::Ok)
        return TStatus::Fail(HeaderCode(hs), rq.archivePath, ilb::ReadStatusText(hs));
    progress.HeaderRead(header);

    TStageFolder stage = TStageFolder::Choose(rq.setupDir);
    if (stage.Path().empty())
        return TStatus::Fail(Code::NotDecrypted, rq.setupDir, "no folder to stage the files in");
    sys::RunLog(std::string("staging in ") + (stage.IsPrivate() ? "the private folder " : "") + stage.Path());
    payload.PrepareUnzip(stage.Path(), rq.zipPassword);

    // the reader decrypts the next entries while this thread works on the
    // current one; it is stopped and joined before the stage folder goes
    TReadAheadSettings ahead;
    ahead.archivePath = rq.archivePath;
    ahead.stageDir = stage.Path();
    ahead.scrambleKey = rq.scrambleKey;
    ahead.entryCount = header.EntryCount;
    ahead.zipPassword = rq.zipPassword;
    ahead.membersInMemory = rq.membersInMemory;
    ahead.unzipSide = rq.unzipSide;
    TReadAhead reader(src, ahead);
    // the copy step's own unzip, for zips the reader hands over in memory
    // (UnzDll.dll is loaded on its first use)
    archive::TMemberExtractor unzip(rq.zipPassword);
    for (uint32_t i = 0; i < header.EntryCount; ++i) {
        TReadEntry entry = reader.Next();
        if (const auto* threw = std::get_if<TReaderFailed>(&entry.form))
            std::rethrow_exception(threw->error);
        if (const auto* failed = std::get_if<TRecordFailed>(&entry.form)) return failed->status;
        progress.EntryStarted(i, header.EntryCount, InstalledName(entry.record));
        TStatus st = InstallEntry(rq, progress, payload, stage.Path(), entry, unzip);
        if (!st.Ok()) return st;
    }
    return TStatus();
}

} // namespace install
