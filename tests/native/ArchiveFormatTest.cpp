// The archive format reader: scrambling, fields, and every place where a
// forward read can stop.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "format/IlbFormat.h"
#include "format/ZipCrypto.h"

#include <zlib.h>

namespace {

// The one scramble key that Header and AddEntry write with and Walk reads with; the reader only
// recovers the fields when it gets the same value.
constexpr uint8_t kKey = 0x5A;

// The date is copied with strncpy capped at 16 characters, so a 16-character date fills the field
// with no terminator, and the header test reads it back whole.
std::vector<uint8_t> Header(uint8_t ma, uint8_t mi, uint8_t bu, const char* date, uint32_t count) {
    std::vector<uint8_t> v(ilb::kSignature, ilb::kSignature + ilb::kSignatureSize);
    ilb::ArchiveHeader h;
    h.VersionMajor = ma;
    h.VersionMinor = mi;
    h.VersionBuild = bu;
    std::strncpy(h.BuildDate, date, 16);
    h.EntryCount = count;
    uint8_t b[ilb::kHeaderSize];
    ilb::EncodeHeader(h, b);
    ilb::ScrambleBytes(b, sizeof b, kKey);
    v.insert(v.end(), b, b + sizeof b);
    return v;
}

// Appends one entry in reader order: length byte, digest, scrambled record, payload. A claimedSize
// of 0 means the real payload size, so an empty payload gets size 0, and a large claim announces
// more bytes than follow. At most 24 name bytes are copied.
void AddEntry(std::vector<uint8_t>& v, const std::string& digest, uint32_t kind,
              const std::string& name, const std::string& payload, uint32_t claimedSize = 0) {
    v.push_back(uint8_t(digest.size()));
    v.insert(v.end(), digest.begin(), digest.end());
    ilb::EntryRecord r;
    r.Kind = kind;
    std::memcpy(r.StoredName, name.data(), std::min<size_t>(name.size(), 24));
    r.Size = claimedSize ? claimedSize : uint32_t(payload.size());
    uint8_t b[ilb::kRecordSize];
    ilb::EncodeRecord(r, b);
    // For names of 24 bytes or more, the first 24 bytes overwrite the encoded record from byte 4
    // onward before scrambling, leaving the name with no zero terminator.
    if (name.size() >= 24) std::memcpy(b + 4, name.data(), 24);  // no terminator
    ilb::ScrambleBytes(b, sizeof b, kKey);
    v.insert(v.end(), b, b + sizeof b);
    v.insert(v.end(), payload.begin(), payload.end());
}

// Walks a whole in-memory archive with the flag set to true; under that flag each entry's Payload
// holds its bytes, as the forward-read test checks. The callback never stops the walk, and the
// header is copied out only when asked for.
ilb::ReadStatus Walk(const std::vector<uint8_t>& v, std::vector<ilb::Entry>* out = nullptr,
                     ilb::ArchiveHeader* hout = nullptr) {
    ilb::MemorySource src(v.data(), v.size());
    ilb::ArchiveHeader h;
    auto st = ilb::ReadArchive(src, kKey, h, true, [&](const ilb::Entry& e) {
        if (out) out->push_back(e);
        return true;
    });
    if (hout) *hout = h;
    return st;
}

// 32 characters mixing upper and lower case, so the tests that use it do not depend on letter
// case.
const std::string kDigest = "0123456789ABCDEF0123456789abcdef";

} // namespace

// Scrambling twice restores the buffer for every key tried. A non-zero key must change the buffer,
// and key 0 is only required to round-trip. The values i * 7 + 3 wrap modulo 256.
TEST(Scramble, TwiceRestoresAnyBuffer) {
    std::vector<uint8_t> buf(300);
    for (size_t i = 0; i < buf.size(); ++i) buf[i] = uint8_t(i * 7 + 3);
    for (int key : {0, 1, 0xA7, 255}) {
        auto copy = buf;
        ilb::ScrambleBytes(copy.data(), copy.size(), uint8_t(key));
        if (key) {
            EXPECT_NE(copy, buf);
        }
        ilb::ScrambleBytes(copy.data(), copy.size(), uint8_t(key));
        EXPECT_EQ(copy, buf) << key;
    }
    uint8_t one = 0x11;
    ilb::ScrambleBytes(&one, 0, 0xFF);  // a count of 0 changes nothing
    EXPECT_EQ(one, 0x11);
}

// VersionText joins the three numbers with dots and no padding; BuildDateText returns a full
// 16-character date, and a one-character date still reads.
TEST(Header, VersionAndSixteenCharacterDate) {
    ilb::ArchiveHeader h;
    auto v = Header(2, 10, 15, "2024-05-17 12:34", 0);
    ASSERT_EQ(Walk(v, nullptr, &h), ilb::ReadStatus::Ok);
    EXPECT_EQ(ilb::VersionText(h), "2.10.15");
    EXPECT_EQ(ilb::BuildDateText(h), "2024-05-17 12:34");
    EXPECT_EQ(Walk(Header(2, 1, 0, "x", 0), nullptr, &h), ilb::ReadStatus::Ok);
    EXPECT_EQ(ilb::VersionText(h), "2.1.0");
}

// Prefixes of a good archive: 11 bytes end inside the signature, while 30 and 35 bytes end inside
// the header, so the reader tells the two shortfalls apart. Then each signature byte is flipped in
// turn, and every flip must give BadSignature.
TEST(Header, ShortAndDifferentSignatures) {
    auto good = Header(1, 2, 3, "d", 0);
    EXPECT_EQ(Walk(std::vector<uint8_t>(good.begin(), good.begin() + 11)),
              ilb::ReadStatus::ShortSignature);
    EXPECT_EQ(Walk(std::vector<uint8_t>(good.begin(), good.begin() + 30)),
              ilb::ReadStatus::ShortHeader);
    EXPECT_EQ(Walk(std::vector<uint8_t>(good.begin(), good.begin() + 35)),
              ilb::ReadStatus::ShortHeader);
    for (size_t i = 0; i < ilb::kSignatureSize; ++i) {
        auto bad = good;
        bad[i] ^= 0x01;  // also turns the terminating zero into 0x01
        EXPECT_EQ(Walk(bad), ilb::ReadStatus::BadSignature) << "byte " << i;
    }
}

// TargetName drops the first four characters of the stored name. The second entry's 10-character
// digest is accepted.
TEST(Entries, ReadForwardWithTargetName) {
    auto v = Header(2, 1, 0, "d", 2);
    AddEntry(v, kDigest, 1, "0001readme.txt", "PAYLOAD-1");
    AddEntry(v, kDigest.substr(0, 10), 10, "0002x", "P");  // 10 is the least digest length
    std::vector<ilb::Entry> e;
    ASSERT_EQ(Walk(v, &e), ilb::ReadStatus::Ok);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].Digest, kDigest);
    EXPECT_EQ(e[0].Record.Kind, 1u);
    EXPECT_EQ(ilb::TargetName(e[0].Record), "readme.txt");
    EXPECT_EQ(std::string(e[0].Payload.begin(), e[0].Payload.end()), "PAYLOAD-1");
    EXPECT_EQ(e[1].Record.Kind, 10u);
    EXPECT_EQ(ilb::TargetName(e[1].Record), "x");
}

// Each case starts from a header announcing one entry and adds only what the case needs, so the
// reader stops at the first missing or damaged field. No bytes at all after the header count as a
// bad digest length, not a short one. A payload size of 0 is a bad record, a size claimed far
// beyond the bytes present is a short payload, and one byte after the last announced entry is
// trailing data.
TEST(Entries, EveryShortOrDamagedPlace) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> build;
        ilb::ReadStatus expected;
    };
    const std::vector<Case> cases = {
        {"no length byte", [](auto&) {}, ilb::ReadStatus::BadDigestLength},
        {"digest length 9", [](auto& v) { AddEntry(v, kDigest.substr(0, 9), 1, "0001abc", "p"); },
         ilb::ReadStatus::BadDigestLength},
        {"digest cut", [](auto& v) { v.push_back(32); v.insert(v.end(), 5, 'A'); },
         ilb::ReadStatus::ShortDigest},
        {"record cut",
         [](auto& v) { AddEntry(v, kDigest, 1, "0001abc", ""); v.resize(v.size() - 1); },
         ilb::ReadStatus::ShortRecord},
        {"stored name of 4", [](auto& v) { AddEntry(v, kDigest, 1, "0001", "p"); },
         ilb::ReadStatus::BadRecord},
        {"stored name without terminator",
         [](auto& v) { AddEntry(v, kDigest, 1, "0001abcdefghijklmnopqrst", "p"); },
         ilb::ReadStatus::BadRecord},
        {"stored name with a folder", [](auto& v) { AddEntry(v, kDigest, 1, "0001..\\evil", "p"); },
         ilb::ReadStatus::BadRecord},
        {"payload size 0", [](auto& v) { AddEntry(v, kDigest, 1, "0001abc", ""); },
         ilb::ReadStatus::BadRecord},
        {"payload cut", [](auto& v) { AddEntry(v, kDigest, 1, "0001abc", "pp", 0xFFFFFFF0u); },
         ilb::ReadStatus::ShortPayload},
        {"bytes after the last entry",
         [](auto& v) { AddEntry(v, kDigest, 1, "0001abc", "p"); v.push_back(0); },
         ilb::ReadStatus::TrailingData},
    };
    for (const auto& c : cases) {
        auto v = Header(1, 0, 0, "d", 1);
        c.build(v);
        EXPECT_EQ(Walk(v), c.expected) << c.what;
    }
}

// 23 characters pass and 24 fail, which fits the 24-byte name field plus its terminator. A name of
// only its four leading characters fails. Separators, a drive colon, "..", a wildcard and a
// dot-blank ending all fail.
TEST(StoredNames, Rules) {
    EXPECT_TRUE(ilb::ValidStoredName("0001readme.txt"));
    EXPECT_TRUE(ilb::ValidStoredName("0001x"));
    EXPECT_TRUE(ilb::ValidStoredName(std::string(23, 'a')));
    EXPECT_FALSE(ilb::ValidStoredName(std::string(24, 'a')));
    EXPECT_FALSE(ilb::ValidStoredName("0001"));
    for (const char* bad : {"0001a/b", "0001a\\b", "0001C:x", "0001..", "0001a*b", "0001. ."})
        EXPECT_FALSE(ilb::ValidStoredName(bad)) << bad;
}

// Which stored names the builder, the verification and the copy step take.
// Each name stands for its entry: staged beside setup.exe under the stored
// name, installed under the name without its first four characters.
TEST(StoredNames, InstallableTable) {
    using P = ilb::NameProblem;
    struct Case {
        const char* name;
        P expected;
    };
    const Case cases[] = {
        {"0001readme.txt", P::None},
        {"0001x", P::None},
        {"0001console.txt", P::None},    // only the whole stem is a device
        {"0001COM10.txt", P::None},      // COM10 is a plain name
        {"0001LPT.txt", P::None},
        {"0001COM.txt", P::None},
        {"0001nul_.txt", P::None},
        {"0001.hidden", P::None},        // leading dot: a real name
        {"0001 lead.txt", P::None},      // leading blank: kept by Windows
        {"0001setup.exe.bak", P::None},
        {"0001setup.ex", P::None},
        // device names: the installed name, any case, with extensions
        {"0001CON", P::DeviceName},
        {"0001con", P::DeviceName},
        {"0001PRN.txt", P::DeviceName},
        {"0001aux.tar.gz", P::DeviceName},
        {"0001Nul", P::DeviceName},
        {"0001NUL .txt", P::DeviceName},  // blanks before the extension are dropped
        {"0001COM1", P::DeviceName},
        {"0001com9.log", P::DeviceName},
        {"0001COM0", P::DeviceName},
        {"0001LPT1", P::DeviceName},
        {"0001lpt9.txt", P::DeviceName},
        {"0001CONIN$", P::DeviceName},
        {"0001conout$.txt", P::DeviceName},
        {"0001COM\xB9", P::DeviceName},           // superscript one, ANSI
        {"0001LPT\xB2.txt", P::DeviceName},       // superscript two, ANSI
        {"0001COM\xB3", P::DeviceName},           // superscript three, ANSI
        {"0001COM\xC2\xB9", P::DeviceName},       // superscript one, UTF-8
        {"0001lpt\xC2\xB3.x", P::DeviceName},     // superscript three, UTF-8
        // device names: the stored name itself (staged beside setup.exe)
        {"CON.x", P::DeviceName},
        {"nul.tar", P::DeviceName},
        {"COM1.dat", P::DeviceName},
        {"LPT3.readme", P::DeviceName},
        // trailing dots and blanks
        {"0001readme.", P::TrailingDotOrSpace},
        {"0001readme ", P::TrailingDotOrSpace},
        {"0001read.me..", P::TrailingDotOrSpace},
        {"0001CON.", P::TrailingDotOrSpace},
        // the setup's own files, stored or installed, any case
        {"0001setup.exe", P::SetupFile},
        {"0001SETUP.EXE", P::SetupFile},
        {"0001UnzDll.dll", P::SetupFile},
        {"0001unzdll.DLL", P::SetupFile},
        {"0001qptinst.ilb", P::SetupFile},
        {"setup.exe", P::SetupFile},
        {"UNZDLL.DLL", P::SetupFile},
        {"QptInst.ilb", P::SetupFile},
        // what the format itself refuses
        {"0001", P::Format},
        {"0001a/b", P::Format},
        {"0001a:b", P::Format},
        {"0001...", P::Format},
        {"0001abcdefghijklmnopqrst", P::Format},
    };
    // The problem code and the boolean form are both checked, and a failure prints the problem's
    // text; InstallableName must be true exactly when the problem is None.
    for (const Case& c : cases) {
        EXPECT_EQ(ilb::InstallableNameProblem(c.name), c.expected)
            << c.name << ": " << ilb::NameProblemText(ilb::InstallableNameProblem(c.name));
        EXPECT_EQ(ilb::InstallableName(c.name), c.expected == P::None) << c.name;
    }
}

TEST(StoredNames, ReaderStaysLenient) {
    // archives made before the stricter rule still read: only the format's
    // own rule applies while reading
    for (const char* name : {"0001CON", "0001setup.exe", "0001readme.", "COM1.dat"}) {
        // Each name meets the reader's format rule but fails InstallableName, so reading and
        // installing apply separate checks.
        auto v = Header(1, 0, 0, "d", 1);
        AddEntry(v, kDigest, 1, name, "p");
        std::vector<ilb::Entry> e;
        EXPECT_EQ(Walk(v, &e), ilb::ReadStatus::Ok) << name;
        ASSERT_EQ(e.size(), 1u);
        // StoredNameText gives the whole stored name, its first four characters included, which is
        // the form InstallableName is given in the table test.
        EXPECT_FALSE(ilb::InstallableName(ilb::StoredNameText(e[0].Record))) << name;
    }
}

// kCrcTable must match zlib's CRC-32 table entry by entry, for all 256 entries.
TEST(ZipCryptoTable, MatchesZlibsCrcTable) {
    const z_crc_t* zlib = get_crc_table();
    for (size_t i = 0; i < 256; ++i) EXPECT_EQ(ilb::kCrcTable[i], uint32_t(zlib[i])) << i;
}

// ReadHeader and then ReadEntries on the same source carry on where the header ended. With the
// flag false, only the record is used here.
TEST(Header, OneParserForHeaderAndEntries) {
    auto v = Header(2, 1, 3, "d", 1);
    AddEntry(v, kDigest, 1, "0001a.txt", "PAY");
    ilb::MemorySource src(v.data(), v.size());
    ilb::ArchiveHeader h;
    ASSERT_EQ(ilb::ReadHeader(src, kKey, h), ilb::ReadStatus::Ok);
    EXPECT_EQ(ilb::VersionText(h), "2.1.3");
    std::vector<std::string> names;
    EXPECT_EQ(ilb::ReadEntries(src, kKey, h, false, [&](const ilb::Entry& e) {
                  names.push_back(ilb::StoredNameText(e.Record));
                  return true;
              }),
              ilb::ReadStatus::Ok);
    EXPECT_EQ(names, std::vector<std::string>{"0001a.txt"});
}

TEST(Entries, StreamedPayloadsReadPartlySkippedOrCutShort) {
    // payloads handed over as streams: what the callback leaves unread is
    // skipped, a payload cut short shows as fewer bytes and then ShortPayload
    auto v = Header(2, 1, 3, "d", 3);
    AddEntry(v, kDigest, 1, "0001a.txt", "FIRST-PAYLOAD");
    AddEntry(v, kDigest, 2, "0002b.txt", "SECOND");
    AddEntry(v, kDigest, 3, "0003c.txt", "THIRD-PAYLOAD");
    // With cut 4, the last four bytes of THIRD-PAYLOAD are missing, so 9 of its 13 bytes arrive as
    // THIRD-PAY and the walk then reports ShortPayload. With readFirst 0, Read is never called,
    // and the reader still finds each next entry, so unread payload bytes are skipped.
    struct Case {
        const char* what;
        size_t cut;        // bytes taken off the end of the archive
        size_t readFirst;  // bytes the callback reads of each payload
        ilb::ReadStatus status;
        std::vector<std::string> seen;
    };
    const std::vector<Case> cases = {
        {"whole", 0, 100, ilb::ReadStatus::Ok, {"FIRST-PAYLOAD", "SECOND", "THIRD-PAYLOAD"}},
        {"read partly", 0, 5, ilb::ReadStatus::Ok, {"FIRST", "SECON", "THIRD"}},
        {"not read", 0, 0, ilb::ReadStatus::Ok, {"", "", ""}},
        {"last cut short", 4, 100, ilb::ReadStatus::ShortPayload, {"FIRST-PAYLOAD", "SECOND", "THIRD-PAY"}},
    };
    for (const Case& c : cases) {
        ilb::MemorySource src(v.data(), v.size() - c.cut);
        ilb::ArchiveHeader h;
        std::vector<std::string> seen;
        auto st = ilb::ReadArchiveStreamed(src, kKey, h, [&](const ilb::Entry& e, ilb::ByteSource& p) {
            // In the streamed walk an entry's Payload stays empty, and its bytes come only through
            // p.
            EXPECT_TRUE(e.Payload.empty()) << c.what;
            std::string got(c.readFirst, '\0');
            size_t n = c.readFirst ? p.Read(&got[0], got.size()) : 0;
            seen.push_back(got.substr(0, n));
            return true;
        });
        EXPECT_EQ(st, c.status) << c.what;
        EXPECT_EQ(seen, c.seen) << c.what;
    }
    // a callback that says stop ends the walk at once
    ilb::MemorySource src(v.data(), v.size());
    ilb::ArchiveHeader h;
    int calls = 0;
    // The callback returns true on its first call and false on its second, so the third entry is
    // never delivered and the walk ends with Stopped.
    EXPECT_EQ(ilb::ReadArchiveStreamed(src, kKey, h,
                                       [&](const ilb::Entry&, ilb::ByteSource&) { return ++calls < 2; }),
              ilb::ReadStatus::Stopped);
    EXPECT_EQ(calls, 2);
}
