#include "install/CopyStep.h"

#include <windows.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "archive/Payload.h"
#include "install/Placement.h"
#include "install/ReadAhead.h"
#include "install/StageSpace.h"
#include "system/ArchiveNames.h"
#include "system/Files.h"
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
// digest goes to the host, and the bytes to the target(s), each written
// beside its target and renamed over it as CopyFileOver does.
TStatus PlaceFromMemory(TCopyHost& host, const std::string& staged, const TReadEntry& entry,
                        const TPlacement& plan) {
    if (!host.CheckComputedDigest(staged, entry.memberMd5, entry.digest))
        return EntryFails(Code::DigestDiffers, staged, staged, "expected MD5 " + entry.digest);
    const std::vector<uint8_t>& bytes = entry.memberBytes;
    if (plan.action == Action::Move || plan.action == Action::MoveAndCopy) {
        if (!sys::WriteFileOver(bytes.data(), bytes.size(), entry.memberTime, plan.target))
            return EntryFails(Code::NotPlaced, staged, plan.target,
                              sys::SystemErrorText(GetLastError()));
        if (plan.action == Action::MoveAndCopy &&
            !sys::WriteFileOver(bytes.data(), bytes.size(), entry.memberTime, plan.secondTarget))
            return EntryFails(Code::NotPlaced, staged, plan.secondTarget,
                              sys::SystemErrorText(GetLastError()));
    }
    LogPlaced(plan, ilb::StoredNameText(entry.record), entry.record);
    return TStatus();
}

// One entry from its decrypted payload on: unzip, check, place. The reader
// has decrypted the payload into a scratch file, which becomes S.w here,
// or into memory.
TStatus InstallEntry(const TCopyRequest& rq, TCopyHost& host, const std::string& stageDir,
                     TReadEntry& entry, archive::TMemberExtractor& unzip) {
    const ilb::EntryRecord& record = entry.record;
    const std::string& digest = entry.digest;
    const std::string name = ilb::StoredNameText(record);
    const std::string staged = stageDir + name;
    const std::string wrapped = staged + ".w";

    if (!sys::DeleteFileForce(wrapped))
        return TStatus::Fail(Code::NotDecrypted, wrapped, "cannot replace the file lying there");
    if (!sys::DeleteFileForce(staged))
        return TStatus::Fail(Code::NotDecrypted, staged, "cannot replace the file lying there");
    if (entry.state != TReadEntry::State::Ready) return entry.status;
    // a zip handed over in memory: its member is taken out here, as the
    // reader does while this thread is busy
    if (!entry.zipBytes.empty() && TakeMemberIntoMemory(unzip, entry))
        entry.zipBytes = std::vector<uint8_t>();
    if (entry.inMemory) {
        TPlacement plan = PlanPlacement(record.Kind, rq.update, rq.dirs, InstalledName(record));
        if (plan.action != Action::ExtractPresets) {
            TStatus st = CheckTargetFolders(rq, plan);
            if (!st.Ok()) return EntryFails(st.code, staged, st.path, st.detail);
            return PlaceFromMemory(host, staged, entry, plan);
        }
        // the zip component unpacks the presets from a file: staged as any other
        if (!sys::WriteNewFile(staged, entry.memberBytes.data(), entry.memberBytes.size(),
                               entry.memberTime))
            return EntryFails(Code::NotUnzipped, staged, staged,
                              "cannot stage the extracted member: " +
                                  sys::SystemErrorText(GetLastError()));
        entry.memberBytes.clear();
        entry.memberBytes.shrink_to_fit();
    } else if (!entry.member.Path().empty()) {
        // the reader has taken the member out already: it becomes S
        if (!MoveFileExA(entry.member.Path().c_str(), staged.c_str(), 0))
            return EntryFails(Code::NotUnzipped, staged, staged,
                              "cannot stage the extracted member: " +
                                  sys::SystemErrorText(GetLastError()));
        entry.member.Release();
    } else {
        // the decrypted zip becomes S.w, for the zip component's unzip
        bool stagedZip = !entry.zipBytes.empty()
                             ? sys::WriteNewFile(wrapped, entry.zipBytes.data(),
                                                 entry.zipBytes.size(), 0)
                             : MoveFileExA(entry.zip.Path().c_str(), wrapped.c_str(), 0) != 0;
        if (!stagedZip)
            return EntryFails(Code::NotDecrypted, staged, staged,
                              "cannot stage the decrypted payload: " +
                                  sys::SystemErrorText(GetLastError()));
        entry.zip.Release();
        entry.zipBytes = std::vector<uint8_t>();
        if (!host.UnzipSingle(staged, name))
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
    if (!host.CheckDigest(staged, digest)) {
        held.reset();
        return EntryFails(Code::DigestDiffers, staged, staged, "expected MD5 " + digest);
    }

    TPlacement plan = PlanPlacement(record.Kind, rq.update, rq.dirs, InstalledName(record));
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
        if (entry.state == TReadEntry::State::Thrown) std::rethrow_exception(entry.error);
        if (entry.state == TReadEntry::State::RecordFailed) return entry.status;
        host.EntryStarted(i, header.EntryCount, InstalledName(entry.record));
        TStatus st = InstallEntry(rq, host, stage.Path(), entry, unzip);
        if (!st.Ok()) return st;
    }
    return TStatus();
}

} // namespace install
