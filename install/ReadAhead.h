// The copy step's reader: a thread of its own that reads the archive's
// entries ahead of the copy step and decrypts each payload on the way, as
// the archive streams by (a payload of up to kInMemoryPayload into memory,
// a larger one into a scratch file in the stage folder). Meanwhile the copy
// step (on the wizard's thread) checks and places the entries before it, so
// the decryption of the next entries and the work on the current one run at
// the same time.
//
// The decryption is shared too: the reader decrypts a block of the archive
// in slices, and while the copy step waits for an entry it decrypts slices
// of the reader's current block (the two threads never work on the same
// slice; the reader goes on only once every slice of its block is done).
//
// The unzip: a payload held in memory is unzipped by whichever side has
// time (archive::TMemberExtractor): by the reader while the copy step is
// busy with an earlier entry; when the copy step already waits for this
// very entry, the reader hands the decrypted zip over in memory and reads
// on, and the copy step takes the member out (TakeMemberIntoMemory). A
// member of at most kInMemoryMember bytes becomes bytes with their MD5
// digest: such an entry never has a file in the stage folder (the copy step
// checks and places it from memory); the reader extracts a larger member
// into a scratch file (the copy step stages such a zip for its own unzip). A larger payload goes to
// whichever side has time: while the copy step is busy with an earlier
// entry, the reader takes the member out of the scratch zip and hands over
// the extracted file; when the copy step already waits for the entry, the
// reader hands the decrypted zip over at once (as a scratch file) and the
// copy step unzips it with the wizard's zip component. Whatever the
// reader's unzip does not like (not exactly one member, nothing extracted,
// no UnzDll.dll) it leaves to the copy step's unzip, which stops or shows
// it exactly as designed.
//
// What stays exactly as without the reader:
//   - entries are handed over strictly in archive order, each one once;
//   - the reader stops at the first entry it cannot use (its digest, record
//     or payload) and hands that entry over as failed, with the code, path
//     and detail the copy step reports for it; nothing after it is read, so
//     the copy step finishes every entry before it first (an earlier entry's
//     own stop is the one that counts);
//   - the reader never touches a window, the run log, or a staged file of
//     the copy step: it writes only its scratch files, named so that no
//     stored name can ever be one (longer than any stored name).
//
// Ownership: the reader thread owns the archive source and the scratch file
// it is writing; an entry handed over owns its scratch file (deleted with
// it unless the copy step takes it). The reader is joined when TReadAhead
// goes (Stop): after a stop, an exception on the copy step's side or the
// last entry alike; scratch files of entries not taken are deleted then.
// At most kDepth entries wait decrypted, or up to kSmallDepth while they
// hold at most kSmallBytes in memory together (so the entries waiting hold
// at most 16 MB, and the one the copy step works on and the one the reader
// reads a zip and its member of up to 8 MB each); the wait for one more entry ends
// when the reader delivers it or ends itself, and the reader checks for a
// stop between blocks, so neither side can hang on the other.
#pragma once
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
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

// One entry as the reader hands it over.
struct TReadEntry {
    enum class State {
        Ready,          // digest, record and the decrypted zip in `zip`
        RecordFailed,   // the digest or record cannot be used: `status`; not started
        PayloadFailed,  // digest and record are good, the payload is not: `status`
        Thrown,         // the reader failed inside (out of memory ...): `error`
    };
    State state = State::Thrown;
    product::TStatus status;
    std::string digest;
    ilb::EntryRecord record{};
    TScratchFile zip;      // Ready: the decrypted zip, unless member is set
    TScratchFile member;   // Ready: the member already taken out of it
    // Ready, when not empty: the decrypted zip, handed over in memory (the
    // copy step was waiting for it); neither zip nor member is set
    // Ready, when inMemory: the member's bytes (neither zip nor member is
    // set), their MD5 digest (hex) and the member's date (a FILETIME's
    // value; 0 when it cannot be told)
    bool inMemory = false;
    std::vector<uint8_t> memberBytes;
    std::string memberMd5;
    uint64_t memberTime = 0;
    std::exception_ptr error;
    std::vector<uint8_t> zipBytes;
};

// Takes the member of e.zipBytes into e.memberBytes with its digest and
// date (e becomes inMemory; zipBytes stays as it was). False, with e
// unchanged, when the member is larger than TReadAhead::kInMemoryMember or
// the zip is not as the copy step's unzip wants it (that unzip tells why).
bool TakeMemberIntoMemory(archive::TMemberExtractor& unzip, TReadEntry& e);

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
    void DoneWithZipBytes(TReadEntry& e);
    std::string memberDir_;
    bool memberDirTried_ = false;
    sys::TThread thread_;
};

} // namespace install
