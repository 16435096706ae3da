// The copy step's reader: a thread of its own that reads the archive's
// entries ahead of the copy step, decrypts each payload as the archive
// streams by and, while the copy step is busy, unzips it too. The copy step
// takes the entries over with Next(), strictly in archive order, each once;
// while it waits it helps with the decryption.
// Guarantees: the reader stops at the first entry it cannot use and hands
// that one over as failed, with the copy step's code, path and detail;
// it never touches a window, the run log or a staged file of the copy step
// (only scratch files of its own, named unlike any stored name); the
// entries waiting hold at most 16 MB in memory; neither side can wait for
// the other forever; Stop() (or the destructor) joins the thread on every
// way out and deletes what was not taken.
#pragma once
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "format/IlbFormat.h"
#include "archive/Payload.h"
#include "product/StopCodes.h"
#include "system/Sync.h"

namespace install {

// A file of the reader's, deleted when this goes unless Release()d.
class TScratchFile {
public:
    TScratchFile() = default;
    explicit TScratchFile(std::string path) : path_(std::move(path)) {}
    ~TScratchFile();
    TScratchFile(TScratchFile&& o) noexcept : path_(std::move(o.path_)) { o.path_.clear(); }
    TScratchFile& operator=(TScratchFile&& o) noexcept;
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;

    const std::string& Path() const { return path_; }
    // the caller has taken the file over (renamed it)
    void Release() { path_.clear(); }

private:
    std::string path_;
};

// The forms an entry read ahead takes; one of them at a time.
// The digest or record cannot be used: the copy step stops before the entry.
struct TRecordFailed {
    product::TStatus status;
};
// The digest and record are good, the payload is not.
struct TPayloadFailed {
    product::TStatus status;
};
// The reader failed inside (out of memory ...): the copy step throws it.
struct TReaderFailed {
    std::exception_ptr error;
};
// The decrypted zip, in a scratch file.
struct TZipInFile {
    TScratchFile file;
};
// Its member, already taken out into a scratch file.
struct TMemberInFile {
    TScratchFile file;
};
// The decrypted zip in memory (handed over while the copy step waited for it).
struct TZipInMemory {
    std::vector<uint8_t> bytes;
};
// The member's bytes, their MD5 digest (hex) and the member's date (a
// FILETIME's value; 0 when it cannot be told).
struct TMemberInMemory {
    std::vector<uint8_t> bytes;
    std::string md5;
    uint64_t time = 0;
};
using TReadForm = std::variant<TReaderFailed, TRecordFailed, TPayloadFailed, TZipInFile,
                               TMemberInFile, TZipInMemory, TMemberInMemory>;

// One entry as the reader hands it over.
struct TReadEntry {
    std::string digest;           // unless TRecordFailed or TReaderFailed
    ilb::EntryRecord record{};    // the same
    TReadForm form;

    // a payload for the copy step (not one of the failed forms)
    bool Ready() const {
        return !Is<TReaderFailed>() && !Is<TRecordFailed>() && !Is<TPayloadFailed>();
    }
    template <class Form>
    bool Is() const { return std::holds_alternative<Form>(form); }
    template <class Form>
    Form& As() { return std::get<Form>(form); }
};

// Takes the member of a payload zip held in memory into memory, with its
// digest and date. False when the member is larger than
// TReadAhead::kInMemoryMember or the zip is not as the copy step's unzip
// wants it (that unzip tells why).
bool TakeMemberIntoMemory(archive::TMemberExtractor& unzip, const std::vector<uint8_t>& zip,
                          const std::string& memberName, TMemberInMemory& member);

// Who takes the member out of a zip the reader holds in memory.
enum class TUnzipSide {
    EitherSide,   // the reader while the copy step is busy, else the copy step
    Reader,       // always the reader (tests pin a side to run its path)
    CopyStep,     // always the copy step
};

struct TReadAheadSettings {
    std::string archivePath;   // named in the statuses of damaged entries
    std::string stageDir;      // scratch files go here (with its final backslash)
    uint8_t scrambleKey = 0;
    uint32_t entryCount = 0;
    std::string zipPassword;   // of the payload zips
    bool membersInMemory = true;   // small members may be handed over in memory
    TUnzipSide unzipSide = TUnzipSide::EitherSide;
};

class TReadAhead {
public:
    // entries waiting decrypted: kDepth of any size, and up to kSmallDepth
    // while those waiting hold at most kSmallBytes in memory together (a
    // run of small entries does not stop the reader while the copy step is
    // busy with one entry for long)
    static constexpr size_t kDepth = 2;
    static constexpr size_t kSmallDepth = 8;
    static constexpr size_t kSmallBytes = 8u << 20;
    static constexpr size_t kBlockSize = 1 << 20;
    // payloads up to this size are decrypted into memory and unzipped from
    // there (no scratch zip file) when the copy step is busy
    static constexpr uint32_t kInMemoryPayload = 8u << 20;
    // members up to this size of such payloads are handed over in memory
    static constexpr uint32_t kInMemoryMember = 8u << 20;

    // Starts reading at once; `archive` stands just after the header and is
    // the reader's alone until Stop() has returned.
    TReadAhead(ilb::ByteSource& archive, TReadAheadSettings settings);
    ~TReadAhead();
    TReadAhead(const TReadAhead&) = delete;
    TReadAhead& operator=(const TReadAhead&) = delete;

    // The next entry in archive order, waiting for the reader as needed.
    // After an entry that is not Ready there is none: the reader has ended.
    TReadEntry Next();
    // Ends the reader (it drops what it is reading) and waits for it;
    // deletes the scratch files of the entries not taken. Idempotent.
    void Stop();

private:
    void Run();
    TReadEntry ReadOne(uint32_t index);
    void TakeMemberOut(TReadEntry& entry, uint32_t index);
    bool MakeExtractor();
    TReadEntry SpillZip(TReadEntry entry, uint32_t index);
    bool Stopping();
    bool CopyStepBusy();

    ilb::ByteSource& src_;
    TReadAheadSettings settings_;
    sys::TLock lock_;
    sys::TCondition changed_;
    std::deque<TReadEntry> ready_;
    size_t readyBytes_ = 0;   // bytes the entries in ready_ hold in memory
    bool Admits(const TReadEntry& e) const;   // under lock_: e may join ready_
    bool stop_ = false;      // the copy step wants no more
    bool ended_ = false;     // the reader has delivered its last entry
    bool waiting_ = false;   // the copy step waits in Next()
    // the slices of the block the reader decrypts now, for both threads:
    // valid while active; `next` is the first slice nobody has taken
    struct TSlices {
        bool active = false;
        const std::function<void(size_t)>* work = nullptr;
        size_t count = 0, next = 0, done = 0;
    } slices_;
    void Share(size_t count, const std::function<void(size_t)>& work);
    // under lock_ (released while it works): one slice of the reader's
    // block, when one is left; false when there is none
    bool HelpWithSlice(std::unique_lock<sys::TLock>& hold);
    // the reader's unzip: its component and the folder it extracts into
    // (made on first use, removed by Stop)
    std::unique_ptr<archive::TMemberExtractor> extractor_;
    // the reader's buffers, kept from entry to entry (fresh large blocks
    // cost a page fault every 4 KiB): the archive block read, the decryptor,
    // and the room of the last decrypted zip held in memory
    std::vector<uint8_t> block_;
    std::unique_ptr<ilb::PayloadDecryptor> decryptor_;
    std::vector<uint8_t> zipRoom_;
    void KeepZipRoom(std::vector<uint8_t>& bytes);
    std::string memberDir_;
    bool memberDirTried_ = false;
    sys::TThread thread_;
};

} // namespace install
