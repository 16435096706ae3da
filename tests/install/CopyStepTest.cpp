// The copy step over small archives written by the tests: every kind placed
// in a fresh install and in an update, targets that are read-only or hidden,
// each stop with its code and nothing placed or staged after it, the staged
// file held during the check, members checked and placed from memory, and staging outside a setup folder that
// cannot be written.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>

#include "../archive/ArchiveTestUtil.h"
#include "InstallTestSupport.h"
#include "format/PayloadCrypto.h"
#include "install/CopyStep.h"
#include "install/DirectoryTree.h"

using namespace insttest;
using product::Code;

namespace install {
// Gives each unzip side a name for the test names. Every value other than Reader and CopyStep,
// EitherSide included, gets "EitherSideUnzips".
const char* SideName(TUnzipSide side) {
    switch (side) {
    case TUnzipSide::Reader: return "ReaderUnzips";
    case TUnzipSide::CopyStep: return "CopyStepUnzips";
    default: return "EitherSideUnzips";
    }
}
// parameterised tests list the side by its name
void PrintTo(TUnzipSide side, std::ostream* os) { *os << SideName(side); }
} // namespace install
using install::SideName;

namespace {

class CopyStep : public ::testing::Test {
protected:
    // Each test gets a fresh temporary base holding a "setup" folder for the archive and the
    // install tree beside it. ListTree(base) therefore sees both the placed files and anything
    // left staged.
    void SetUp() override {
        setup = base.path() + "setup\\";
        CreateDirectoryA(setup.c_str(), nullptr);
        dirs = DirsBelow(base.path());
        ASSERT_TRUE(install::CreateDirectoryTree(dirs).Ok());
    }
    product::TStatus Run(const ArchiveSpec& spec, bool update = false, bool inMemory = true) {
        // The copy step reads the archive under this fixed name in the setup folder; a rerun
        // overwrites it.
        testutil::WriteFile(setup + "qptinst.ilb", ArchiveBytes(spec));
        return RunAgain(update, inMemory);
    }
    // the archive written last once more
    product::TStatus RunAgain(bool update, bool inMemory) {
        // A new host for each run, so counters such as fileChecks, memoryChecks and started
        // describe this run only.
        host = std::make_unique<TestHost>(dirs);
        install::TCopyRequest rq = RequestFor(setup, dirs, update);
        rq.membersInMemory = inMemory;
        rq.unzipSide = side;
        return install::RunCopyStep(rq, *host);
    }
    // what the setup folder holds besides the archive
    std::set<std::string> Staged() const {
        // Anything in the setup folder besides the archive is taken as left over from staging.
        std::set<std::string> s = ListTree(setup);
        s.erase("qptinst.ilb");
        return s;
    }
    testutil::TempDir base;
    std::string setup;
    install::TInstallDirs dirs;
    std::unique_ptr<TestHost> host;
    // who unzips what the reader holds in memory (by default whichever side
    // has time, which depends on timing; a test pins a side to run its path)
    install::TUnzipSide side = install::TUnzipSide::EitherSide;
};



// The stored name carries a four-digit prefix that is dropped when the file is placed:
// "0001Norvex2.exe" lands as "Norvex2.exe".
TestEntry E(uint32_t kind, const std::string& name, const std::string& content) {
    TestEntry e;
    e.kind = kind, e.name = name, e.content = content;
    return e;
}

// One entry of each kind 1 to 9, plus kinds 0 and 10. Those two are counted and reported to the
// host but not placed anywhere, as the first test shows. Kind 8 is a zip whose members go to the
// presets folder.
ArchiveSpec EveryKind() {
    ArchiveSpec spec;
    spec.entries = {
        E(1, "0001Norvex2.exe", "program"),
        E(2, "0002scales.dat", "scales"),
        E(3, "0003Norvex2.cfg", "[cfg]"),
        E(4, "0004help.txt", "help"),
        E(5, "0005readme.txt", "readme"),
        E(6, "0006demo1.qptp", "demo one"),
        E(7, "0007drums.qlib", "drums"),
        E(8, "0008presets.zip", PlainZip({{"Warm.qpr", "warm"}, {"Flat.qpr", "flat"}})),
        E(9, "0009demo5.qptp", "demo five"),
        E(0, "0000never.txt", "zero"),
        E(10, "0010never.txt", "ten"),
    };
    return spec;
}

// What ListTree reports for an empty install: every folder of the tree, each ending in a
// backslash, plus the setup folder and its archive.
const std::set<std::string> kTreeFolders = {
    "Program Files\\", "Program Files\\Corvana II\\", "Program Files\\Corvana II\\Data\\",
    "Program Files\\Corvana II\\presets\\", "Documents\\", "Documents\\Norvex2\\",
    "Documents\\Norvex2\\cache\\", "Documents\\Norvex2\\cache\\A\\", "Documents\\Norvex2\\cache\\E\\",
    "Documents\\Norvex2\\cache\\P\\", "Documents\\Norvex2\\cache\\V\\", "Documents\\Norvex2\\Library\\",
    "Documents\\Norvex2\\Projects\\", "Documents\\Norvex2\\Projects\\demo1\\",
    "Documents\\Norvex2\\Projects\\demo2\\", "Documents\\Norvex2\\Projects\\demo5\\",
    "Documents\\Norvex2\\temp\\", "ProgramData\\", "ProgramData\\Norvex2\\",
    "setup\\", "setup\\qptinst.ilb"};

std::set<std::string> With(std::set<std::string> s, std::initializer_list<const char*> more) {
    for (const char* m : more) s.insert(m);
    return s;
}

// Shows where each kind lands. Kind 6 goes into both the demo1 and demo2 project folders, kind 8's
// two zip members go to presets, and kinds 0 and 10 go nowhere. The labels count from 0 of 11 and
// show the name without its prefix.
TEST_F(CopyStep, FreshInstallPlacesEveryKindAndLeavesNothingStaged) {
    product::TStatus st = Run(EveryKind());
    ASSERT_TRUE(st.Ok()) << product::Describe(st);
    EXPECT_EQ(ListTree(base.path()),
              With(kTreeFolders, {"Program Files\\Corvana II\\Norvex2.exe",
                                  "Program Files\\Corvana II\\Data\\scales.dat",
                                  "ProgramData\\Norvex2\\Norvex2.cfg",
                                  "Program Files\\Corvana II\\help.txt",
                                  "Documents\\Norvex2\\readme.txt",
                                  "Documents\\Norvex2\\Projects\\demo1\\demo1.qptp",
                                  "Documents\\Norvex2\\Projects\\demo2\\demo1.qptp",
                                  "Documents\\Norvex2\\Library\\drums.qlib",
                                  "Program Files\\Corvana II\\presets\\Warm.qpr",
                                  "Program Files\\Corvana II\\presets\\Flat.qpr",
                                  "Documents\\Norvex2\\Projects\\demo5\\demo5.qptp"}));
    EXPECT_EQ(testutil::ReadFile(dirs.AppDir + "Norvex2.exe"), "program");
    EXPECT_EQ(testutil::ReadFile(dirs.ProjectsDir + "demo2\\demo1.qptp"), "demo one");
    EXPECT_EQ(testutil::ReadFile(dirs.AppDir + "presets\\Flat.qpr"), "flat");
    EXPECT_EQ(host->stageDir, setup);
    EXPECT_EQ(host->entryCount, 11u);
    ASSERT_EQ(host->started.size(), 11u);
    EXPECT_EQ(host->started.front(), "0/11 Norvex2.exe");
    EXPECT_EQ(host->started.back(), "10/11 never.txt");
    EXPECT_TRUE(Staged().empty());
}

// The old files exist for kinds 1, 2, 3 and 5. In an update, kinds 2, 3 and 5 keep their old
// content while kind 1 is replaced; kind 7 has no old file and is placed as usual.
TEST_F(CopyStep, UpdateLeavesKindsTwoThreeFiveAndReplacesTheOthers) {
    for (const char* f : {"Data\\scales.dat", "Norvex2.exe"})
        testutil::WriteFile(dirs.AppDir + f, "old");
    testutil::WriteFile(dirs.AppDataDir + "Norvex2.cfg", "old");
    testutil::WriteFile(dirs.DocsDir + "readme.txt", "old");
    product::TStatus st = Run(EveryKind(), true);
    ASSERT_TRUE(st.Ok()) << product::Describe(st);
    EXPECT_EQ(testutil::ReadFile(dirs.AppDir + "Data\\scales.dat"), "old");
    EXPECT_EQ(testutil::ReadFile(dirs.AppDataDir + "Norvex2.cfg"), "old");
    EXPECT_EQ(testutil::ReadFile(dirs.DocsDir + "readme.txt"), "old");
    EXPECT_EQ(testutil::ReadFile(dirs.AppDir + "Norvex2.exe"), "program");
    EXPECT_EQ(testutil::ReadFile(dirs.LibraryDir + "drums.qlib"), "drums");
    EXPECT_TRUE(Staged().empty());
}

TEST_F(CopyStep, ReadOnlyHiddenAndSystemTargetsAreReplaced) {
    // demo2 is the second target of kind 6, so the attributes are also checked on a kind placed in
    // two folders.
    const std::string target = dirs.AppDir + "Norvex2.exe", demo2 = dirs.ProjectsDir + "demo2\\demo1.qptp";
    for (const std::string& f : {target, demo2}) {
        testutil::WriteFile(f, "old");
        ASSERT_TRUE(SetFileAttributesA(f.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                                      FILE_ATTRIBUTE_SYSTEM));
    }
    ArchiveSpec spec;
    spec.entries = {E(1, "0001Norvex2.exe", "new"), E(6, "0006demo1.qptp", "new demo")};
    product::TStatus st = Run(spec);
    ASSERT_TRUE(st.Ok()) << product::Describe(st);
    EXPECT_EQ(testutil::ReadFile(target), "new");
    EXPECT_EQ(testutil::ReadFile(demo2), "new demo");
}

// An entry as the archive holds it, without the signature and header.
std::string EntryBytes(const TestEntry& e) {
    ArchiveSpec one;
    one.entries = {e};
    // Drops the 36 bytes of signature and header that ArchiveBytes writes ahead of the entries,
    // leaving one entry record; the tests cut this record to build truncated tails.
    return ArchiveBytes(one).substr(36);
}

struct StopCase {
    const char* name;
    Code code;
    // Edits the spec or the install folders so that the second of three entries is the one that
    // stops.
    std::function<void(ArchiveSpec&, install::TInstallDirs&)> damage;   // the second entry
};
// parameterised tests list the case by its name
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// each case with the members unzipped by the reader and by the copy step
class CopyStops : public CopyStep,
                  public ::testing::WithParamInterface<std::tuple<StopCase, install::TUnzipSide>> {};

TEST_P(CopyStops, StopWithItsCodeAndNothingPlacedOrStagedAfterIt) {
    const StopCase& c = std::get<0>(GetParam());
    side = std::get<1>(GetParam());
    ArchiveSpec spec;
    spec.entries = {E(1, "0001first.txt", "first"), E(1, "0001second.txt", "second"),
                    E(1, "0001third.txt", "third")};
    c.damage(spec, dirs);
    product::TStatus st = Run(spec);
    EXPECT_EQ(st.code, c.code) << product::Describe(st);
    EXPECT_EQ(testutil::ReadFile(dirs.AppDir + "first.txt"), "first");
    EXPECT_FALSE(testutil::Exists(dirs.AppDir + "third.txt"));
    if (c.code != Code::NotPlaced) {
        EXPECT_FALSE(testutil::Exists(dirs.AppDir + "second.txt"));
    }
    // gtest evaluates the streamed message only when the expectation fails, so begin() is taken
    // only from a set that is not empty.
    EXPECT_TRUE(Staged().empty()) << *Staged().begin();
}

INSTANTIATE_TEST_SUITE_P(
    Entries, CopyStops,
    ::testing::Combine(::testing::Values(
        StopCase{"DigestLengthNine", Code::BadDigestLength,
                 [](ArchiveSpec& s, install::TInstallDirs&) { s.entries[1].lengthByte = 9; }},
        StopCase{"DigestCutShort", Code::ShortDigest,
                 [](ArchiveSpec& s, install::TInstallDirs&) {
                     // Each truncation case keeps the first entry whole and appends only a prefix
                     // of the second's record as the tail. entryCount stays 3, so the archive ends
                     // inside that record, and where the cut falls decides the code.
                     s.tail = EntryBytes(s.entries[1]).substr(0, 20);
                     s.entries.resize(1);
                     s.entryCount = 3;
                 }},
        StopCase{"RecordCutShort", Code::BadRecord,
                 [](ArchiveSpec& s, install::TInstallDirs&) {
                     s.tail = EntryBytes(s.entries[1]).substr(0, 1 + 32 + 20);
                     s.entries.resize(1);
                     s.entryCount = 3;
                 }},
        StopCase{"StoredNameWithFolder", Code::BadRecord,
                 [](ArchiveSpec& s, install::TInstallDirs&) { s.entries[1].name = "0001..\\x.txt"; }},
        StopCase{"StoredAsTheArchiveItself", Code::BadRecord,
                 [](ArchiveSpec& s, install::TInstallDirs&) { s.entries[1].name = "QPTINST.ILB"; }},
        StopCase{"PayloadCutShort", Code::NotDecrypted,
                 [](ArchiveSpec& s, install::TInstallDirs&) {
                     std::string bytes = EntryBytes(s.entries[1]);
                     // Seven bytes short of the full record leaves the end inside the payload,
                     // which then cannot be decrypted.
                     s.tail = bytes.substr(0, bytes.size() - 7);
                     s.entries.resize(1);
                     s.entryCount = 3;
                 }},
        StopCase{"RecordClaimsFourGigabytes", Code::NotDecrypted,
                 [](ArchiveSpec& s, install::TInstallDirs&) {
                     // The third entry is dropped, so the record claims far more payload than the
                     // file holds after it.
                     s.entries[1].size = 0xFFFFFFFFll;
                     s.entries.resize(2);
                 }},
        StopCase{"PayloadNotEncrypted", Code::NotDecrypted,
                 [](ArchiveSpec& s, install::TInstallDirs&) {
                     // A zip written without encryption is refused at decryption, not at
                     // unzipping.
                     s.entries[1].payload = PlainZip({{"0001second.txt", "second"}});
                 }},
        StopCase{"ZipWithTwoMembers", Code::NotUnzipped,
                 [](ArchiveSpec& s, install::TInstallDirs&) {
                     // Unzipping needs exactly one member, named as the stored entry; the next
                     // case breaks the name instead of the count.
                     s.entries[1].payload =
                         PayloadOf({{"0001second.txt", "second"}, {"0001other.txt", "other"}});
                 }},
        StopCase{"MemberOfAnotherName", Code::NotUnzipped,
                 [](ArchiveSpec& s, install::TInstallDirs&) {
                     s.entries[1].payload = PayloadOf("0001other.txt", "second");
                 }},
        StopCase{"DigestDiffers", Code::DigestDiffers,
                 [](ArchiveSpec& s, install::TInstallDirs&) {
                     // The digest of five other bytes, so the content no longer matches.
                     s.entries[1].digest = ilb::Md5Hex("other", 5);
                 }},
        StopCase{"FolderStandsAtTheTarget", Code::NotPlaced,
                 [](ArchiveSpec&, install::TInstallDirs& d) {
                     // A folder at the target's name passes every check and fails only when
                     // placing; this is why the body skips the "second absent" check for
                     // NotPlaced.
                     CreateDirectoryA((d.AppDir + "second.txt").c_str(), nullptr);
                 }},
        StopCase{"PresetsZipWithoutMember", Code::NotPlaced,
                 [](ArchiveSpec& s, install::TInstallDirs&) {
                     // A presets zip with no members gives NotPlaced, not NotUnzipped.
                     s.entries[1] = E(8, "0008presets.zip", PlainZip({}));
                 }}),
                       ::testing::Values(install::TUnzipSide::Reader, install::TUnzipSide::CopyStep)),
    [](const ::testing::TestParamInfo<std::tuple<StopCase, install::TUnzipSide>>& i) {
        // A name such as "DigestDiffers_ReaderUnzips" keeps the two runs of each case apart.
        return std::string(std::get<0>(i.param).name) + "_" + SideName(std::get<1>(i.param));
    });

// The reader thread reads and decrypts entries ahead of the copy step. Its
// findings about a later entry must never come before an earlier entry's
// own stop: the first entry that fails in archive order gives the code, the
// entries before it are placed, nothing after it, and nothing read ahead is
// left in the setup folder.
struct AheadCase {
    const char* name;
    Code code;       // the second entry's own stop
    std::function<void(ArchiveSpec&, install::TInstallDirs&)> damage;   // both entries
};
void PrintTo(const AheadCase& c, std::ostream* os) { *os << c.name; }
class CopyAhead : public CopyStep, public ::testing::WithParamInterface<AheadCase> {};

// Four entries. The third is damaged in a way the reader may see first in time, yet the second
// entry's code must win. A started size of 2 means the host was told of the first and second
// entries only.
TEST_P(CopyAhead, TheFirstFailingEntryInArchiveOrderGivesTheCode) {
    ArchiveSpec spec;
    spec.entries = {E(1, "0001first.txt", "first"), E(1, "0001second.txt", "second"),
                    E(1, "0001third.txt", "third"), E(1, "0001fourth.txt", "fourth")};
    GetParam().damage(spec, dirs);
    product::TStatus st = Run(spec);
    EXPECT_EQ(st.code, GetParam().code) << product::Describe(st);
    EXPECT_EQ(testutil::ReadFile(dirs.AppDir + "first.txt"), "first");
    EXPECT_FALSE(testutil::Exists(dirs.AppDir + "third.txt"));
    EXPECT_FALSE(testutil::Exists(dirs.AppDir + "fourth.txt"));
    EXPECT_TRUE(Staged().empty()) << *Staged().begin();
    ASSERT_EQ(host->started.size(), 2u) << "started after the stop";
}

INSTANTIATE_TEST_SUITE_P(
    ReadAhead, CopyAhead,
    ::testing::Values(
        AheadCase{"DigestDiffersBeforeADigestLengthOfNine", Code::DigestDiffers,
                  [](ArchiveSpec& s, install::TInstallDirs&) {
                      // The third entry's length byte of 9 would stop earlier in the reader's work
                      // than the second's digest check.
                      s.entries[1].digest = ilb::Md5Hex("other", 5);
                      s.entries[2].lengthByte = 9;
                  }},
        AheadCase{"DigestDiffersBeforeAPayloadThatCannotBeDecrypted", Code::DigestDiffers,
                  [](ArchiveSpec& s, install::TInstallDirs&) {
                      s.entries[1].digest = ilb::Md5Hex("other", 5);
                      s.entries[2].payload = PlainZip({{"0001third.txt", "third"}});
                  }},
        AheadCase{"NotPlacedBeforeAPayloadCutShort", Code::NotPlaced,
                  [](ArchiveSpec& s, install::TInstallDirs& d) {
                      // The second entry cannot be placed and the third is cut short: the reader
                      // meets the truncation first in time, yet NotPlaced must be reported.
                      CreateDirectoryA((d.AppDir + "second.txt").c_str(), nullptr);
                      std::string bytes = EntryBytes(s.entries[2]);
                      s.tail = bytes.substr(0, bytes.size() - 5);
                      s.entries.resize(2);
                      s.entryCount = 4;
                  }},
        AheadCase{"TwoMembersBeforeAStoredNameThatCannotBeInstalled", Code::NotUnzipped,
                  [](ArchiveSpec& s, install::TInstallDirs&) {
                      // The third name holds a folder part and would give BadRecord, but the
                      // second entry's two members stop first with NotUnzipped.
                      s.entries[1].payload =
                          PayloadOf({{"0001second.txt", "second"}, {"0001other.txt", "other"}});
                      s.entries[2].name = "0001..\\x.txt";
                  }},
        AheadCase{"PayloadCutShortIsTheFirstStop", Code::NotDecrypted,
                  [](ArchiveSpec& s, install::TInstallDirs&) {
                      // Here the second entry is itself the first failure, with entryCount 4 over
                      // a cut tail.
                      std::string bytes = EntryBytes(s.entries[1]);
                      s.tail = bytes.substr(0, bytes.size() - 5);
                      s.entries.resize(1);
                      s.entryCount = 4;
                  }}),
    [](const ::testing::TestParamInfo<AheadCase>& i) { return std::string(i.param.name); });

// A stop while the reader is deep inside a large payload further on: the
// reader is stopped and joined, and what it had written is gone.
TEST_F(CopyStep, StopWhileALargePayloadIsReadAheadLeavesNothingStaged) {
    ArchiveSpec spec;
    // The 12 << 20 = 12582912 bytes of the third entry keep the reader busy behind the failing
    // second entry, so the stop must interrupt a read in progress.
    spec.entries = {E(1, "0001first.txt", "first"), E(1, "0001second.txt", "second"),
                    E(1, "0001large.dat", testutil::Noise(12 << 20, 9)),
                    E(1, "0001after.txt", "after")};
    spec.entries[1].digest = ilb::Md5Hex("other", 5);
    product::TStatus st = Run(spec);
    EXPECT_EQ(st.code, Code::DigestDiffers) << product::Describe(st);
    EXPECT_EQ(testutil::ReadFile(dirs.AppDir + "first.txt"), "first");
    for (const char* f : {"second.txt", "large.dat", "after.txt"})
        EXPECT_FALSE(testutil::Exists(dirs.AppDir + f)) << f;
    EXPECT_TRUE(Staged().empty()) << *Staged().begin();
}

// Two entries with the same stored name one after the other, and a stored
// name that is the staged name of the one before (its ".w" form): each is
// unzipped and placed on its own, the later one last.
TEST_F(CopyStep, EntriesWithTheSameOrOverlappingStagedNamesFollowEachOther) {
    ArchiveSpec spec;
    // Two stored names are identical but of kinds 1 and 7, so they go to the application and
    // library folders. The third name is the ".w" staged form of the first; it must still land as
    // its own file, and the fourth entry overwrites the first.
    spec.entries = {E(1, "0001same.txt", "one"), E(7, "0001same.txt", "two"),
                    E(1, "0001same.txt.w", "three"), E(1, "0001same.txt", "four")};
    product::TStatus st = Run(spec);
    ASSERT_TRUE(st.Ok()) << product::Describe(st);
    EXPECT_EQ(testutil::ReadFile(dirs.AppDir + "same.txt"), "four");
    EXPECT_EQ(testutil::ReadFile(dirs.LibraryDir + "same.txt"), "two");
    EXPECT_EQ(testutil::ReadFile(dirs.AppDir + "same.txt.w"), "three");
    EXPECT_TRUE(Staged().empty()) << *Staged().begin();
}

// An exception on the host's side (here from its labels) while the reader
// has entries decrypted ahead: it passes out of the copy step, the reader is
// joined and nothing it wrote is left; the entry before is placed.
TEST_F(CopyStep, ExceptionOnTheHostsSideStopsTheReaderAndLeavesNothingStaged) {
    ArchiveSpec spec;
    // Six entries of 300000 noise bytes each, so the reader holds several decrypted entries when
    // the host throws.
    for (int i = 0; i < 6; ++i)
        spec.entries.push_back(E(1, "0001f" + std::to_string(i) + ".txt", testutil::Noise(300000, unsigned(i))));
    testutil::WriteFile(setup + "qptinst.ilb", ArchiveBytes(spec));
    TestHost h(dirs);
    // The index starts at 0, so the throw at 2 comes as the third entry starts: f0 and f1 are
    // placed and f2 to f5 never are.
    h.onEntryStarted = [](uint32_t index) {
        if (index == 2) throw std::runtime_error("the labels could not be painted");
    };
    EXPECT_THROW(install::RunCopyStep(RequestFor(setup, dirs), h), std::runtime_error);
    EXPECT_TRUE(testutil::Exists(dirs.AppDir + "f1.txt"));
    for (int i = 2; i < 6; ++i)
        EXPECT_FALSE(testutil::Exists(dirs.AppDir + "f" + std::to_string(i) + ".txt")) << i;
    EXPECT_TRUE(Staged().empty()) << *Staged().begin();
}

TEST_F(CopyStep, LowerCaseDigestIsAccepted) {
    ArchiveSpec spec;
    spec.entries = {E(1, "0001a.txt", "abc")};
    std::string d = ilb::Md5Hex("abc", 3);
    // Lower-cases every hex letter of the digest; the check must compare without regard to case.
    for (char& c : d) c = char(tolower((unsigned char)c));
    spec.entries[0].digest = d;
    EXPECT_TRUE(Run(spec).Ok());
}

struct HeaderCase {
    const char* name;
    // Bytes of a good archive written out; 30 is short of the 36-byte signature and header, and 5
    // is short of the signature.
    size_t keep;          // bytes of a good archive kept (0 with missing: no file)
    bool missing, badSignature;
    Code code;
};
// parameterised tests list the case by its name
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }
class CopyHeader : public CopyStep, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(CopyHeader, StopsBeforeAnyEntry) {
    const HeaderCase& c = GetParam();
    std::string bytes = ArchiveBytes(EveryKind());
    // Changing one byte inside the signature leaves the header complete while the signature no
    // longer matches.
    if (c.badSignature) bytes[11] = 'X';
    if (!c.missing) testutil::WriteFile(setup + "qptinst.ilb", bytes.substr(0, c.keep));
    TestHost h(dirs);
    product::TStatus st = install::RunCopyStep(RequestFor(setup, dirs), h);
    EXPECT_EQ(st.code, c.code) << product::Describe(st);
    EXPECT_TRUE(h.started.empty());
}
INSTANTIATE_TEST_SUITE_P(
    Header, CopyHeader,
    ::testing::Values(HeaderCase{"Missing", 0, true, false, Code::ArchiveMissing},
                      HeaderCase{"FiveBytes", 5, false, false, Code::ShortSignature},
                      HeaderCase{"TerminatorDiffers", 100, false, true, Code::BadSignature},
                      HeaderCase{"ThirtyBytes", 30, false, false, Code::ShortHeader}),
    [](const ::testing::TestParamInfo<HeaderCase>& i) { return std::string(i.param.name); });

// A file's content and last-write time.
std::string ContentAndDate(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    // The high and low halves of the last-write time are appended, so two listings differ if a
    // file got a new date instead of the member's.
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a)) return "(missing)";
    return testutil::ReadFile(path) + " @" + std::to_string(a.ftLastWriteTime.dwHighDateTime) +
           ":" + std::to_string(a.ftLastWriteTime.dwLowDateTime);
}

TEST_F(CopyStep, MembersInMemoryArePlacedAsStagedMembersWithTheirDates) {
    // First run with every member staged as a file: all 11 entries, kinds 0 and 10 included, are
    // checked from files. This listing is the baseline.
    ASSERT_TRUE(Run(EveryKind(), false, false).Ok());
    EXPECT_EQ(host->fileChecks, 11);
    EXPECT_EQ(host->memoryChecks, 0);
    std::map<std::string, std::string> staged;
    for (const std::string& f : ListTree(base.path()))
        if (f.back() != '\\') staged[f] = ContentAndDate(base.path() + f);

    // the same archive again, small members in memory, taken out of their
    // zips by either side: every target is written once more, with the
    // same bytes and the member's date
    for (install::TUnzipSide s : {install::TUnzipSide::EitherSide, install::TUnzipSide::Reader,
                                  install::TUnzipSide::CopyStep}) {
        side = s;
        product::TStatus st = RunAgain(false, true);
        ASSERT_TRUE(st.Ok()) << product::Describe(st) << ", " << SideName(s);
        EXPECT_EQ(host->memoryChecks, 10) << SideName(s);
        EXPECT_EQ(host->fileChecks, 1) << "the presets zip is unpacked from a staged file";
        std::map<std::string, std::string> inMemory;
        for (const std::string& f : ListTree(base.path()))
            if (f.back() != '\\') inMemory[f] = ContentAndDate(base.path() + f);
        EXPECT_EQ(inMemory, staged) << SideName(s);
        EXPECT_TRUE(Staged().empty()) << SideName(s);
    }
}

// A small zip whose member is too large to be held in memory: the reader
// extracts it into a scratch file; handed over to the copy step, the zip
// is staged as S.w for the zip component's unzip. Either way the member is
// checked from a staged file and placed whole.
TEST_F(CopyStep, ALargeMemberOfASmallZipIsStagedWhicheverSideUnzips) {
    // 9 MiB of one repeated letter makes a small zip whose member is still too large to be held in
    // memory.
    const std::string zeros(9 << 20, 'z');
    ArchiveSpec spec;
    spec.entries = {E(1, "0001first.txt", "first"), E(1, "0001zeros.dat", zeros),
                    E(1, "0001last.txt", "last")};
    for (install::TUnzipSide s : {install::TUnzipSide::Reader, install::TUnzipSide::CopyStep}) {
        side = s;
        product::TStatus st = Run(spec);
        ASSERT_TRUE(st.Ok()) << product::Describe(st) << ", " << SideName(s);
        EXPECT_TRUE(testutil::ReadFile(dirs.AppDir + "zeros.dat") == zeros) << SideName(s);
        EXPECT_EQ(testutil::ReadFile(dirs.AppDir + "last.txt"), "last");
        // One file check for the large member and two memory checks for the small entries around
        // it, whichever side unzips.
        EXPECT_EQ(host->fileChecks, 1) << SideName(s);
        EXPECT_EQ(host->memoryChecks, 2) << SideName(s);
        EXPECT_TRUE(Staged().empty()) << SideName(s);
    }
}

TEST_F(CopyStep, DigestRefusedByTheHostForAMemberInMemoryStopsAtThatEntry) {
    ArchiveSpec spec;
    spec.entries = {E(1, "0001first.txt", "first"), E(1, "0001second.txt", "second"),
                    E(1, "0001third.txt", "third")};
    testutil::WriteFile(setup + "qptinst.ilb", ArchiveBytes(spec));
    TestHost h(dirs);
    // The host rejects the digest it computes for members held in memory. The first entry then
    // stops: nothing is placed, and the path names the entry's stored name in the setup folder
    // even though it was never written there.
    h.refuseComputed = true;
    product::TStatus st = install::RunCopyStep(RequestFor(setup, dirs), h);
    EXPECT_EQ(st.code, Code::DigestDiffers) << product::Describe(st);
    EXPECT_EQ(st.path, setup + "0001first.txt");
    EXPECT_EQ(h.memoryChecks, 1);
    EXPECT_FALSE(testutil::Exists(dirs.AppDir + "first.txt"));
    EXPECT_FALSE(testutil::Exists(dirs.AppDir + "second.txt"));
    EXPECT_TRUE(Staged().empty()) << *Staged().begin();
}

TEST_F(CopyStep, DigestMismatchOfAStagedMemberStopsWithItsCode) {
    ArchiveSpec spec;
    spec.entries = {E(1, "0001first.txt", "first"), E(1, "0001second.txt", "second"),
                    E(1, "0001third.txt", "third")};
    spec.entries[1].digest = ilb::Md5Hex("other", 5);
    // Members staged as files: the second entry's file check fails after two file checks, and the
    // path is its stored name in setup.
    product::TStatus st = Run(spec, false, false);
    EXPECT_EQ(st.code, Code::DigestDiffers) << product::Describe(st);
    EXPECT_EQ(st.path, setup + "0001second.txt");
    EXPECT_EQ(host->fileChecks, 2);
    EXPECT_EQ(host->memoryChecks, 0);
    EXPECT_EQ(testutil::ReadFile(dirs.AppDir + "first.txt"), "first");
    EXPECT_FALSE(testutil::Exists(dirs.AppDir + "second.txt"));
    EXPECT_TRUE(Staged().empty()) << *Staged().begin();
}

TEST_F(CopyStep, StagedFileCannotBeChangedOrSwappedWhileChecked) {
    ArchiveSpec spec;
    spec.entries = {E(1, "0001Norvex2.exe", "program")};
    testutil::WriteFile(setup + "qptinst.ilb", ArchiveBytes(spec));
    TestHost h(dirs);
    int tries = 0;
    // Runs while the host checks the staged file. Writing, deleting and renaming must all fail
    // while reading stays open, so the bytes checked are the bytes that get placed.
    h.duringCheck = [&](const std::string& staged) {
        ++tries;
        HANDLE w = CreateFileA(staged.c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(w, INVALID_HANDLE_VALUE) << "opened for writing";
        if (w != INVALID_HANDLE_VALUE) CloseHandle(w);
        EXPECT_FALSE(DeleteFileA(staged.c_str())) << "deleted";
        EXPECT_FALSE(MoveFileA(staged.c_str(), (staged + ".moved").c_str())) << "renamed";
        // reading stays possible
        HANDLE r = CreateFileA(staged.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(r, INVALID_HANDLE_VALUE);
        if (r != INVALID_HANDLE_VALUE) CloseHandle(r);
    };
    // held only where a member is staged as a file (in memory nobody can reach it)
    install::TCopyRequest rq = RequestFor(setup, dirs);
    rq.membersInMemory = false;
    product::TStatus st = install::RunCopyStep(rq, h);
    EXPECT_TRUE(st.Ok()) << product::Describe(st);
    // One entry staged as a file means exactly one check.
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(testutil::ReadFile(dirs.AppDir + "Norvex2.exe"), "program");
}

TEST_F(CopyStep, SetupFolderThatCannotBeWrittenStagesInAPrivateTempFolder) {
    ArchiveSpec spec;
    spec.entries = {E(1, "0001Norvex2.exe", "program"), E(6, "0006demo1.qptp", "demo")};
    testutil::WriteFile(setup + "qptinst.ilb", ArchiveBytes(spec));
    install::TCopyRequest rq = RequestFor(setup, dirs);
    // Nothing can be created in this folder, so staging must move to a private folder under the
    // temporary path.
    rq.setupDir = base.path() + "no such folder\\";   // nothing can be created there
    TestHost h(dirs);
    product::TStatus st = install::RunCopyStep(rq, h);
    ASSERT_TRUE(st.Ok()) << product::Describe(st);
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // rfind with position 0 matches only at the start, so the check is a prefix test on the stage
    // folder.
    EXPECT_EQ(h.stageDir.rfind(std::string(temp) + "CorvanaSetup-", 0), 0u) << h.stageDir;
    // The private folder must be gone after the run, while the kind-6 entry still lands in the
    // demo2 folder.
    EXPECT_EQ(GetFileAttributesA(h.stageDir.c_str()), INVALID_FILE_ATTRIBUTES)
        << "the private folder is removed";
    EXPECT_EQ(testutil::ReadFile(dirs.ProjectsDir + "demo2\\demo1.qptp"), "demo");
}

} // namespace
