// The copy step: reads the installation archive strictly forward and, for
// each entry, decrypts its payload, unzips its single member, checks the
// member's MD5 digest and places the file where its kind and the run's mode
// say (install/Placement.h).
//
// A reader thread (install/ReadAhead.h) reads the entries ahead and
// decrypts each payload straight from the archive stream into memory (up
// to 8 MB) or a scratch file, never staging its encrypted form, and unzips
// it too when the calling thread is busy. The calling thread takes the
// entries over in archive order and, per entry, in the staging folder
// S = stage folder + stored name:
//   S.w      the decrypted zip (the reader's scratch file, renamed, or the
//            zip it handed over in memory when this thread could not take
//            the member out into memory), when the entry is still to be
//            unzipped
//   S        the extracted member (the reader's, renamed, or the zip
//            component's unzip of S.w, which deletes S.w)
// A small member the reader has extracted into memory (with its MD5
// digest) is checked and written to its target(s) straight from there: no
// file of that entry is staged at all, except for the presets zip, which
// the zip component unpacks from S.
// From the digest check until the file is placed, S is held open with
// deny-write, deny-delete sharing, so no other process can change or swap
// the file between the check and the copy. The stage folder is the setup
// program's folder when a file can be created there, otherwise a private
// folder made below the user's temporary folder (a setup started from a
// read-only medium), removed again at the end.
//
// Any stop leaves the files placed so far where they are, places nothing
// after the failing entry and removes the failing entry's staged files and
// whatever the reader had decrypted ahead. The stop is always the one of the
// first entry that fails, in archive order: a later entry's damage found
// ahead counts only once every entry before it is done. Both interfaces
// below are called on the calling thread only.
#pragma once
#include <cstdint>
#include <string>

#include "format/IlbFormat.h"
#include "install/DirectoryTree.h"
#include "product/StopCodes.h"
#include "install/Locations.h"
#include "install/ReadAhead.h"

namespace archive {
class TZipBuilder;   // archive/ZipBuilder.h
}

namespace install {

// What the wizard shows of the copy step: its labels and bars (it may let
// waiting window messages through here), and the presets extraction with a
// bar of its own.
class TCopyProgress {
public:
    virtual ~TCopyProgress() = default;
    // the header has been read (the bar's maximum is its EntryCount)
    virtual void HeaderRead(const ilb::ArchiveHeader& header) = 0;
    // entry `index` (the count of entries finished) starts
    virtual void EntryStarted(uint32_t index, uint32_t count, const std::string& targetName) = 0;
    // unpacks the presets zip into AppDir + "presets"; false when it lists no member
    virtual bool ExtractPresets(const std::string& zipPath) = 0;
};

// The payload operations of the copy step on staged files: the unzip of a
// decrypted payload and the digest checks.
class TPayloadOps {
public:
    virtual ~TPayloadOps() = default;
    // the unzip extracts into stageDir (ends with a backslash), with password
    virtual void PrepareUnzip(const std::string& stageDir, const std::string& password) = 0;
    // staged + ".w" -> staged (the member named memberName), deleting staged + ".w"
    virtual bool UnzipSingle(const std::string& staged, const std::string& memberName) = 0;
    // the MD5 digest of the file staged equals digest (hex, any letter case)
    virtual bool CheckDigest(const std::string& staged, const std::string& digest) = 0;
    // the same for a member extracted into memory: md5 is the digest of its
    // bytes (hex, computed while it was read ahead)
    virtual bool CheckComputedDigest(const std::string& md5, const std::string& digest) = 0;
};

// The payload operations of the archive library (archive/Payload.h), with a
// zip component of the caller's: it shows its own problems as it is set up
// to, and it is the one whose UnzDll.dll the install copies afterwards.
class TZipPayloadOps : public TPayloadOps {
public:
    explicit TZipPayloadOps(archive::TZipBuilder& zip) : zip_(zip) {}
    void PrepareUnzip(const std::string& stageDir, const std::string& password) override;
    bool UnzipSingle(const std::string& staged, const std::string& memberName) override;
    bool CheckDigest(const std::string& staged, const std::string& digest) override;
    bool CheckComputedDigest(const std::string& md5, const std::string& digest) override;

private:
    archive::TZipBuilder& zip_;
};

struct TCopyRequest {
    std::string archivePath;   // setup folder + "qptinst.ilb"
    std::string setupDir;      // the setup program's folder, with its final backslash
    uint8_t scrambleKey = 0;   // the archive's scramble byte
    std::string zipPassword;   // of the payload zips
    bool update = false;       // an earlier installation is updated
    // small members are checked and placed from memory (false: every entry
    // is staged as a file and checked through TPayloadOps::CheckDigest)
    bool membersInMemory = true;
    // who takes the members out of zips held in memory (install/ReadAhead.h)
    TUnzipSide unzipSide = TUnzipSide::EitherSide;
    TInstallDirs dirs;
    // the data folders the tree holds: each is checked to be still itself
    // right before an entry is written into it (null: not checked)
    const TDataFolders* dataFolders = nullptr;
};

// Runs the copy step over every entry. Ok, or the code of the first stop
// with the path it concerns.
product::TStatus RunCopyStep(const TCopyRequest& request, TCopyProgress& progress,
                             TPayloadOps& payload);

// Where the entries are staged.
class TStageFolder {
public:
    // setupDir when a file can be created there; otherwise a new, empty
    // folder below the user's temporary folder. Path() is empty when neither
    // can be had.
    static TStageFolder Choose(const std::string& setupDir);
    TStageFolder() = default;
    ~TStageFolder();
    TStageFolder(TStageFolder&& o) noexcept;
    TStageFolder& operator=(TStageFolder&& o) noexcept;
    TStageFolder(const TStageFolder&) = delete;
    TStageFolder& operator=(const TStageFolder&) = delete;

    const std::string& Path() const { return path_; }   // ends with a backslash
    bool IsPrivate() const { return private_; }

private:
    std::string path_;
    bool private_ = false;   // made by us: removed when this goes
};

// true when a new file can be created in dir (tried with a probe file that
// is gone again at once)
bool FolderWritable(const std::string& dir);

} // namespace install
