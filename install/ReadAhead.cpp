#include "install/ReadAhead.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "archive/Payload.h"
#include "format/IlbFormat.h"
#include "format/PayloadCrypto.h"
#include "install/StageSpace.h"
#include "system/ArchiveNames.h"
#include "system/Files.h"
#include "system/RunLog.h"
#include "system/UniqueHandle.h"

namespace install {

using product::Code;
using product::TStatus;

bool TakeMemberIntoMemory(archive::TMemberExtractor& unzip, TReadEntry& e) {
    uint32_t dosDate = 0;
    if (!unzip.ExtractToMemory(e.zipBytes.data(), e.zipBytes.size(), ilb::StoredNameText(e.record),
                               TReadAhead::kInMemoryMember, e.memberBytes, dosDate))
        return false;
    e.memberMd5 = ilb::Md5Hex(e.memberBytes.data(), e.memberBytes.size());
    e.memberTime = 0;
    FILETIME local, utc;
    if (DosDateTimeToFileTime(WORD(dosDate >> 16), WORD(dosDate), &local) &&
        LocalFileTimeToFileTime(&local, &utc))
        e.memberTime = (uint64_t(utc.dwHighDateTime) << 32) | utc.dwLowDateTime;
    e.inMemory = true;
    return true;
}

TScratchFile::~TScratchFile() {
    if (!path_.empty()) DeleteFileA(path_.c_str());
}

TScratchFile& TScratchFile::operator=(TScratchFile&& o) noexcept {
    if (this != &o) {
        if (!path_.empty()) DeleteFileA(path_.c_str());
        path_ = std::move(o.path_);
        o.path_.clear();
    }
    return *this;
}

namespace {

// Next() asked once more than the reader delivered (never, as the copy step
// asks): an exception of its own, with no string member (system/LibraryErrors.cpp).
class TReaderEnded : public std::exception {
public:
    const char* what() const noexcept override { return "the archive reader has no more entries"; }
};

// No thread could be made for the reader (out of resources): the copy step
// ends with this exception, shown like any other of its failures.
class TReaderNotStarted : public std::exception {
public:
    const char* what() const noexcept override { return "cannot start the archive reader"; }
};

TReadEntry Failed(TReadEntry::State state, Code code, std::string path, std::string detail) {
    TReadEntry e;
    e.state = state;
    e.status = TStatus::Fail(code, std::move(path), std::move(detail));
    return e;
}

// A new scratch file in dir: a name longer than any stored name (and its
// ".w" and unzip forms), so the copy step's own files are never touched.
sys::TFileHandle CreateScratch(const std::string& dir, uint32_t index, std::string& name) {
    for (int n = 0; n < 100; ++n) {
        name = dir + "~corvana-setup-read-ahead-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(index) + "-" + std::to_string(n) + ".tmp";
        sys::TFileHandle h(CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                                       nullptr));
        if (h || (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS))
            return h;
    }
    return sys::TFileHandle();
}

// What an entry holds in memory.
size_t HeldBytes(const TReadEntry& e) { return e.memberBytes.size() + e.zipBytes.size(); }

} // namespace

TReadAhead::TReadAhead(ilb::ByteSource& archive, TReadAheadSettings settings)
    : src_(archive), settings_(std::move(settings)) {
    if (!thread_.Start([this] { Run(); })) throw TReaderNotStarted();
}

TReadAhead::~TReadAhead() { Stop(); }

void TReadAhead::Stop() {
    {
        std::lock_guard<sys::TLock> hold(lock_);
        stop_ = true;
    }
    changed_.NotifyAll();
    thread_.Join();
    ready_.clear();   // their scratch files go with them
    readyBytes_ = 0;
    extractor_.reset();
    if (!memberDir_.empty()) RemoveDirectoryA(memberDir_.c_str());
    memberDir_.clear();
}

bool TReadAhead::Admits(const TReadEntry& e) const {
    return ready_.size() < kDepth ||
           (ready_.size() < kSmallDepth && readyBytes_ + HeldBytes(e) <= kSmallBytes);
}

bool TReadAhead::CopyStepBusy() {
    std::lock_guard<sys::TLock> hold(lock_);
    return !waiting_;
}

bool TReadAhead::HelpWithSlice(std::unique_lock<sys::TLock>& hold) {
    if (!slices_.active || slices_.next >= slices_.count) return false;
    size_t k = slices_.next++;
    const std::function<void(size_t)>* work = slices_.work;
    hold.unlock();
    try {
        (*work)(k);
    } catch (...) {
        // decryption throws nothing; a slice gone wrong fails the MAC check
    }
    hold.lock();
    ++slices_.done;
    changed_.NotifyAll();
    return true;
}

void TReadAhead::Share(size_t count, const std::function<void(size_t)>& work) {
    std::unique_lock<sys::TLock> hold(lock_);
    slices_.active = true;
    slices_.work = &work;
    slices_.count = count;
    slices_.next = slices_.done = 0;
    if (waiting_) changed_.NotifyAll();
    while (HelpWithSlice(hold)) {
    }
    // the copy step's slices, if it took any, are done before work goes
    changed_.Wait(hold, [&] { return slices_.done == slices_.count; });
    slices_ = TSlices();
}

bool TReadAhead::MakeExtractor() {
    if (!memberDirTried_) {
        memberDirTried_ = true;
        for (int n = 0; n < 100 && memberDir_.empty(); ++n) {
            std::string dir = settings_.stageDir + "~corvana-setup-read-ahead-" +
                              std::to_string(GetCurrentProcessId()) + "-members-" +
                              std::to_string(n);
            if (CreateDirectoryA(dir.c_str(), nullptr)) memberDir_ = dir + "\\";
        }
        extractor_.reset(new archive::TMemberExtractor(settings_.zipPassword));
    }
    return !memberDir_.empty();
}

void TReadAhead::TakeMemberOut(TReadEntry& e, uint32_t index) {
    if (!MakeExtractor()) return;
    const std::string name = ilb::StoredNameText(e.record);
    std::string member = settings_.stageDir + "~corvana-setup-read-ahead-" +
                         std::to_string(GetCurrentProcessId()) + "-" + std::to_string(index) +
                         "-member.tmp";
    if (!e.zipBytes.empty() && settings_.membersInMemory && TakeMemberIntoMemory(*extractor_, e)) {
        DoneWithZipBytes(e);
        return;
    }
    if (!e.zipBytes.empty()) {
        // straight from memory into the file handed over (made new: a file
        // lying there already makes this fail, and the copy step unzips)
        if (!extractor_->ExtractFromMemory(e.zipBytes.data(), e.zipBytes.size(), name, member))
            return;   // the copy step's unzip will tell what is wrong
        e.member = TScratchFile(member);
        DoneWithZipBytes(e);
        return;
    }
    std::string extracted = extractor_->Extract(e.zip.Path(), name, memberDir_);
    if (extracted.empty()) return;   // the copy step's unzip will tell what is wrong
    // out of the folder at once: the next entry may hold a member of the same name
    if (!MoveFileExA(extracted.c_str(), member.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(extracted.c_str());
        return;
    }
    e.member = TScratchFile(member);
    e.zip = TScratchFile();   // the decrypted zip is done with
}

// The decrypted zip's room goes back to the reader for the next entry.
void TReadAhead::DoneWithZipBytes(TReadEntry& e) {
    if (e.zipBytes.capacity() > zipRoom_.capacity()) zipRoom_ = std::move(e.zipBytes);
    zipRoom_.clear();
    e.zipBytes = std::vector<uint8_t>();
}

// A decrypted zip still in memory goes into a scratch file for the copy
// step's unzip.
TReadEntry TReadAhead::SpillZip(TReadEntry e, uint32_t index) {
    const std::string staged = settings_.stageDir + ilb::StoredNameText(e.record);
    auto fails = [&](std::string detail) {
        e.state = TReadEntry::State::PayloadFailed;
        e.status = TStatus::Fail(Code::NotDecrypted, staged, std::move(detail));
        DoneWithZipBytes(e);
        return std::move(e);
    };
    TScratchFile file;
    std::string name;
    sys::TFileHandle out = CreateScratch(settings_.stageDir, index, name);
    if (!out) return fails(sys::SystemErrorText(GetLastError()));
    file = TScratchFile(name);
    if (!sys::WriteAll(out.get(), e.zipBytes.data(), e.zipBytes.size()))
        return fails("cannot write: " + sys::SystemErrorText(GetLastError()));
    out.reset();
    e.zip = std::move(file);
    DoneWithZipBytes(e);
    return e;
}

bool TReadAhead::Stopping() {
    std::lock_guard<sys::TLock> hold(lock_);
    return stop_;
}

TReadEntry TReadAhead::Next() {
    std::unique_lock<sys::TLock> hold(lock_);
    waiting_ = true;
    // while the entry is not there, decrypt with the reader
    while (ready_.empty() && !ended_ && !stop_)
        if (!HelpWithSlice(hold)) changed_.Wait(hold);
    waiting_ = false;
    if (ready_.empty()) {
        TReadEntry e;
        e.error = std::make_exception_ptr(TReaderEnded());
        return e;
    }
    TReadEntry e = std::move(ready_.front());
    ready_.pop_front();
    readyBytes_ -= HeldBytes(e);
    hold.unlock();
    changed_.NotifyAll();
    return e;
}

void TReadAhead::Run() {
    for (uint32_t i = 0; i < settings_.entryCount; ++i) {
        TReadEntry e;
        try {
            e = ReadOne(i);
            // the reader unzips while the copy step is busy; when the copy
            // step already waits for this very entry, it unzips that one
            // itself, and the reader reads on (for a payload in a scratch
            // file, either way the zip and its member lie on the disk
            // together, so the room needed does not depend on who unzips)
            bool handOver = false;
            if (e.state == TReadEntry::State::Ready && !Stopping()) {
                const bool busy = CopyStepBusy();
                const TUnzipSide side = settings_.unzipSide;
                if (!e.zipBytes.empty() && settings_.membersInMemory &&
                    (side == TUnzipSide::CopyStep || (side == TUnzipSide::EitherSide && !busy)))
                    handOver = true;
                else if (!e.zipBytes.empty() || busy)
                    TakeMemberOut(e, i);
            }
            if (e.state == TReadEntry::State::Ready && !handOver && !e.inMemory &&
                e.member.Path().empty() && e.zip.Path().empty())
                e = SpillZip(std::move(e), i);
        } catch (...) {
            // what the reader wrote of this entry is gone already; the copy
            // step throws the same when it reaches the entry
            e = TReadEntry();
            e.error = std::current_exception();
        }
        bool last = e.state != TReadEntry::State::Ready;
        std::unique_lock<sys::TLock> hold(lock_);
        changed_.Wait(hold, [&] { return Admits(e) || stop_; });
        if (stop_) break;   // e and its scratch file go
        readyBytes_ += HeldBytes(e);
        ready_.push_back(std::move(e));
        if (last) break;
        hold.unlock();
        changed_.NotifyAll();
    }
    {
        std::lock_guard<sys::TLock> hold(lock_);
        ended_ = true;
    }
    changed_.NotifyAll();
}

TReadEntry TReadAhead::ReadOne(uint32_t i) {
    const std::string entryText = "entry " + std::to_string(i + 1);
    const std::string& archivePath = settings_.archivePath;
    uint8_t n = 0;
    if (src_.Read(&n, 1) < 1 || n < ilb::kMinDigestLength)
        return Failed(TReadEntry::State::RecordFailed, Code::BadDigestLength, archivePath, entryText);
    std::string digest(n, '\0');
    if (src_.Read(&digest[0], n) < n)
        return Failed(TReadEntry::State::RecordFailed, Code::ShortDigest, archivePath, entryText);
    uint8_t rb[ilb::kRecordSize];
    if (src_.Read(rb, sizeof rb) < sizeof rb)
        return Failed(TReadEntry::State::RecordFailed, Code::BadRecord, archivePath,
                      entryText + ": fewer than 32 record bytes");
    ilb::ScrambleBytes(rb, sizeof rb, settings_.scrambleKey);
    ilb::EntryRecord record = ilb::DecodeRecord(rb);
    const std::string name = ilb::StoredNameText(record);
    // nothing is written under a name that is not a plain, installable
    // file name (device names, trailing dots, the setup's own files ...)
    if (!std::memchr(rb + 4, 0, 24) || !ilb::InstallableName(name))
        return Failed(TReadEntry::State::RecordFailed, Code::BadRecord, archivePath,
                      entryText + ": stored name cannot be installed");
    // nor under a name whose letters this system's code page has not
    std::string ansi;
    if (!sys::ArchiveNameAsAnsi(name, ansi))
        return Failed(TReadEntry::State::RecordFailed, Code::BadRecord, archivePath,
                      entryText + ": stored name has letters this system's code page (" +
                          std::to_string(GetACP()) + ") has not");

    // the copy step's statuses name the staged file of the entry
    const std::string staged = settings_.stageDir + name;
    TReadEntry e;
    e.state = TReadEntry::State::Ready;
    e.digest = digest;
    e.record = record;
    auto payloadFails = [&](std::string detail) {
        TReadEntry f = Failed(TReadEntry::State::PayloadFailed, Code::NotDecrypted, staged,
                              std::move(detail));
        f.digest = digest;
        f.record = record;
        return f;
    };

    // a small payload is decrypted into memory, a large one into a scratch
    // file (declared before its handle: closed before it is deleted)
    const bool inMemory = record.Size <= kInMemoryPayload;
    TScratchFile file;
    sys::TFileHandle out;
    if (!inMemory) {
        std::string scratchName;
        out = CreateScratch(settings_.stageDir, i, scratchName);
        if (!out) return payloadFails(sys::SystemErrorText(GetLastError()));
        file = TScratchFile(scratchName);
    } else {
        e.zipBytes = std::move(zipRoom_);
        e.zipBytes.clear();
        e.zipBytes.reserve(record.Size);
    }
    DWORD writeError = 0;
    auto write = [&](const uint8_t* data, size_t size) {
        if (inMemory) {
            e.zipBytes.insert(e.zipBytes.end(), data, data + size);
            return true;
        }
        if (sys::WriteAll(out.get(), data, size)) return true;
        writeError = GetLastError();
        return false;
    };
    if (!decryptor_)
        decryptor_ = archive::NewPayloadDecryptor(
            write, [this](size_t count, const std::function<void(size_t)>& work) { Share(count, work); });
    else
        decryptor_->Restart(write);
    ilb::PayloadDecryptor* decryptor = decryptor_.get();
    if (block_.empty()) block_.resize(kBlockSize);
    std::vector<uint8_t>& block = block_;
    const uint64_t size = record.Size;
    uint64_t left = size;
    while (left > 0) {
        if (Stopping()) return TReadEntry();   // dropped: nobody takes it
        size_t want = size_t(std::min<uint64_t>(left, block.size()));
        size_t got = src_.Read(block.data(), want);
        // after a failure the rest is still read: a payload cut short is
        // reported as such whatever its bytes were
        decryptor->Put(block.data(), got);
        left -= got;
        if (got < want)
            return payloadFails("the archive ends inside this payload (" +
                                std::to_string(size - left) + " of " + std::to_string(size) +
                                " bytes)");
    }
    if (!decryptor->Finish())
        return payloadFails(decryptor->WriteFailed()
                                ? "cannot write: " + sys::SystemErrorText(writeError)
                                : "cannot be decrypted" +
                                      SpaceNote(settings_.stageDir, record.Size));
    out.reset();
    if (!inMemory) e.zip = std::move(file);
    return e;
}

} // namespace install
