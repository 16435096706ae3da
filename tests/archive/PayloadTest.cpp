// The payload chain of the copy step: THelp::DecryptPayload, UnzipSingle,
// CheckDigest, MoveByCopy and Scramble, the zip component, and a round trip
// from the builder through the reader and the chain.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>

#include "ArchiveTestUtil.h"
#include "archive/ArchiveFile.h"
#include "archive/Payload.h"
#include "format/IlbFormat.h"
#include "format/PayloadCrypto.h"
#include "archive/ZipBuilder.h"
#include "inspection/THelp.h"
#include "system/HiddenText.h"
#include "tools/IlbBuilder.h"
#include "wizard/Seams.h"
#include "wizard/TM.h"

using namespace archive;

using namespace testutil;

namespace {

// The form as the copy step has it: its Zip prepared like CopyFiles does.
class WithForm : public ::testing::Test {
protected:
    // The form's Zip is prepared as the copy step prepares it: the deciphered password, temp and
    // extract folders in the test folder, and overwrite turned on.
    void SetUp() override {
        savedBox = MessageBoxSeam;
        MessageBoxSeam = [this](HWND, const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return IDOK;
        };
        form = std::make_unique<TM>("setup.exe /i");
        ASSERT_EQ(M, form.get());
        form->ExeDir = dir.path();
        form->Zip->Password = DecipherText(kArchiveZipPasswordHex);
        form->Zip->TempDir = dir.path();
        form->Zip->ExtrBaseDir = dir.path();
        form->Zip->ExtrOptions |= ExtrOverWrite;
    }
    // The form is destroyed before the box seam is restored, so boxes shown during teardown are
    // still recorded.
    void TearDown() override {
        form.reset();
        MessageBoxSeam = savedBox;
    }
    MessageBoxFn savedBox;
    TempDir dir;
    std::unique_ptr<TM> form;
    inspection::THelp help;
    std::vector<std::string> boxes;
};

} // namespace

TEST(Scramble, TwiceRestores) {
    inspection::THelp help;
    std::string buf = Noise(64, 9), copy = buf;
    // Every byte is XORed with TEST_SCRAMBLE_BYTE, so a second pass restores the buffer, and a
    // length of 0 changes nothing.
    help.Scramble(&copy[0], uint32_t(copy.size()));
    EXPECT_NE(copy, buf);
    for (size_t i = 0; i < buf.size(); ++i)
        EXPECT_EQ(uint8_t(copy[i]), uint8_t(buf[i]) ^ uint8_t(TEST_SCRAMBLE_BYTE));
    help.Scramble(&copy[0], uint32_t(copy.size()));
    EXPECT_EQ(copy, buf);
    help.Scramble(&copy[0], 0);
    EXPECT_EQ(copy, buf);
}

TEST(DecryptPayload, TrueOnlyForTheArchivePassPhraseAndIntactBytes) {
    TempDir dir;
    inspection::THelp help;
    std::string plain = Noise(10000, 5);
    std::string cipher = ilb::EncryptBytes(plain, TEST_PASSPHRASE);
    std::string s = dir / "0001file.bin";
    WriteFile(s, cipher);
    // The plain result goes to s + ".w"; the source file is left as it is.
    ASSERT_TRUE(help.DecryptPayload(s));
    EXPECT_TRUE(ReadFile(s + ".w") == plain);
    // replaced on the next run
    WriteFile(s + ".w", "old");
    ASSERT_TRUE(help.DecryptPayload(s));
    // The matching size shows the 3-byte "old" file was replaced completely, not partly
    // overwritten.
    EXPECT_EQ(ReadFile(s + ".w").size(), plain.size());
    DeleteFileA((s + ".w").c_str());

    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string flipped = cipher;
    flipped[cipher.size() / 2] ^= 0x08;
    std::string flippedEnd = cipher;
    flippedEnd[cipher.size() - 1] ^= 0x01;
    const Case cases[] = {
        {"other pass phrase", ilb::EncryptBytes(plain, "QuorvalMantiz")},
        {"one flipped byte", flipped},
        {"flipped MAC byte", flippedEnd},
        {"cut short", cipher.substr(0, cipher.size() - 7)},
        {"empty", ""},
    };
    // Every rejection, including a flipped final byte and a cut-short file, must leave no partial
    // .w file.
    for (const auto& c : cases) {
        WriteFile(s, c.bytes);
        EXPECT_FALSE(help.DecryptPayload(s)) << c.what;
        EXPECT_FALSE(Exists(s + ".w")) << c.what << ": partial .w left behind";
    }
    EXPECT_FALSE(help.DecryptPayload(dir / "missing.bin"));
    EXPECT_FALSE(Exists(dir / "missing.bin.w"));
    // target cannot be written: a folder of that name
    WriteFile(s, cipher);
    // A folder named like the output blocks writing, and this also has to come out as false.
    CreateDirectoryA((s + ".w").c_str(), nullptr);
    EXPECT_FALSE(help.DecryptPayload(s));
}

TEST(CheckDigest, CaseIgnoredAndUnreadableFalse) {
    TempDir dir;
    inspection::THelp help;
    WriteFile(dir / "f", "abc");
    // "abc" is the standard MD5 test input. The hex comparison ignores case, while a 31-digit
    // digest and a missing file both give false.
    EXPECT_TRUE(help.CheckDigest(dir / "f", "900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_TRUE(help.CheckDigest(dir / "f", "900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_FALSE(help.CheckDigest(dir / "f", "900150983CD24FB0D6963F7D28E17F73"));
    EXPECT_FALSE(help.CheckDigest(dir / "f", "900150983CD24FB0D6963F7D28E17F7"));
    EXPECT_FALSE(help.CheckDigest(dir / "missing", "900150983CD24FB0D6963F7D28E17F72"));
}

TEST(MoveByCopy, ReplacesTargetAndRemovesSource) {
    TempDir dir;
    WriteFile(dir / "a", "new");
    WriteFile(dir / "b", "old content");
    EXPECT_TRUE(MoveByCopy(dir / "a", dir / "b"));
    EXPECT_EQ(ReadFile(dir / "b"), "new");
    EXPECT_FALSE(Exists(dir / "a"));
    // With no source the move fails. A missing target folder also fails and leaves the source in
    // place.
    EXPECT_FALSE(MoveByCopy(dir / "a", dir / "c"));  // no source
    WriteFile(dir / "a", "x");
    EXPECT_FALSE(MoveByCopy(dir / "a", dir / "nofolder\\c"));
    EXPECT_TRUE(Exists(dir / "a"));  // the source stays when the copy fails
}

TEST_F(WithForm, UnzipSingleExtractsTheOneMember) {
    std::string s = dir / "0001readme.txt";
    MakeZip(s + ".w", {{"0001readme.txt", "read me"}}, TEST_ZIP_PASSWORD);
    WriteFile(s, "stale staged file");
    // The member in s + ".w" replaces the stale file s, and the zip is deleted afterwards.
    ASSERT_TRUE(help.UnzipSingle(s, "0001readme.txt"));
    EXPECT_EQ(ReadFile(s), "read me");
    EXPECT_FALSE(Exists(s + ".w"));
    // a stored folder name is dropped
    MakeZip(s + ".w", {{"some\\folder/0001readme.txt", "from a folder"}}, TEST_ZIP_PASSWORD);
    ASSERT_TRUE(help.UnzipSingle(s, "0001readme.txt"));
    EXPECT_EQ(ReadFile(s), "from a folder");
    // The folders stored in the zip are not created; only the single file is left.
    EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"0001readme.txt"});
}

TEST_F(WithForm, UnzipSingleFalseCases) {
    std::string s = dir / "0002data.bin";
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"two members", [&] { MakeZip(s + ".w", {{"0002data.bin", "a"}, {"0003b.bin", "b"}}, TEST_ZIP_PASSWORD); }},
        {"no member", [&] { MakeZip(s + ".w", {}, TEST_ZIP_PASSWORD); }},
        {"other member name", [&] { MakeZip(s + ".w", {{"0009else.bin", "a"}}, TEST_ZIP_PASSWORD); }},
        {"wrong password", [&] { MakeZip(s + ".w", {{"0002data.bin", Noise(3000, 1)}}, "not the password"); }},
        {"not a zip", [&] { WriteFile(s + ".w", "PK\x03\x04 but nothing else"); }},
        {"no file", [&] { DeleteFileA((s + ".w").c_str()); }},
    };
    // Every failure leaves the zip as it was (or still absent) and writes no output file.
    for (const auto& c : cases) {
        c.make();
        bool existed = Exists(s + ".w");
        EXPECT_FALSE(help.UnzipSingle(s, "0002data.bin")) << c.what;
        EXPECT_EQ(Exists(s + ".w"), existed) << c.what << ": the zip stays in place";
        EXPECT_FALSE(Exists(s)) << c.what;
    }
    EXPECT_TRUE(boxes.empty());  // the library is there: no box of its own
}

TEST_F(WithForm, RoundTripBuilderReaderPayloadChain) {
    std::string binary;
    for (int i = 0; i < 256; ++i) binary += char(i);
    binary += Noise(50000, 7);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"0001empty.txt", ""}, {"0002binary.bin", binary}, {"0003big.dat", Noise(20 << 20, 8)}};
    TempDir src;
    ilb::Manifest m;
    m.Header.VersionMajor = 2;
    m.Header.VersionMinor = 10;
    m.Header.VersionBuild = 15;
    std::strcpy(m.Header.BuildDate, "2024-05-17 12:34");
    // The files cover three sizes: 0 bytes, all 256 byte values plus noise, and 20 MB of noise.
    for (const auto& [name, data] : files) {
        WriteFile(src / name, data);
        m.Entries.push_back({1, src / name, name, 0});
    }
    std::string error;
    ASSERT_TRUE(ilb::BuildArchive(m, ilb::BuildSecrets(), dir / "qptinst.ilb", {}, error)) << error;

    // read forward like the copy step and run the chain on each staged file
    archive::TArchiveFile file;
    ilb::ArchiveHeader h;
    ASSERT_EQ(archive::OpenArchive(dir / "qptinst.ilb", file, h), ilb::ReadStatus::Ok);
    EXPECT_EQ(h.EntryCount, files.size());
    size_t n = 0;
    // The callback runs once per entry, and n indexes files, so entries must come back in manifest
    // order. Returning true continues the reading.
    auto st = ilb::ReadEntries(file, archive::kScrambleByte, h, true, [&](const ilb::Entry& e) {
        std::string stored = ilb::StoredNameText(e.Record);
        std::string s = form->ExeDir + stored;
        WriteFile(s, std::string(e.Payload.begin(), e.Payload.end()));
        EXPECT_TRUE(help.DecryptPayload(s)) << stored;
        // The ciphertext is removed so that UnzipSingle writes s fresh from s + ".w".
        DeleteFileA(s.c_str());
        EXPECT_TRUE(help.UnzipSingle(s, stored)) << stored;
        // The digest is checked against the one stored with the entry in the archive.
        EXPECT_TRUE(help.CheckDigest(s, e.Digest)) << stored;
        EXPECT_TRUE(ReadFile(s) == files[n].second) << stored;
        EXPECT_FALSE(Exists(s + ".w"));
        DeleteFileA(s.c_str());
        ++n;
        return true;
    });
    EXPECT_EQ(st, ilb::ReadStatus::Ok);
    EXPECT_EQ(n, files.size());
    EXPECT_EQ(ilb::VersionText(h), "2.10.15");
}

TEST_F(WithForm, AForeignUnzDllIsALibraryThatCannotBeLoaded) {
    // a stranger's library with the right exports, planted as UnzDll.dll
    std::string folder = dir / "download\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA((ProgramDir() + "impostor.dll").c_str(), (folder + "UnzDll.dll").c_str(),
                          FALSE));
    form->Zip->DLLDirectory = folder;
    std::string s = dir / "0001readme.txt";
    MakeZip(s + ".w", {{"0001readme.txt", "read me"}}, TEST_ZIP_PASSWORD);
    // The planted library is refused: no output, the zip stays, and there is exactly one box.
    EXPECT_FALSE(help.UnzipSingle(s, "0001readme.txt"));
    EXPECT_FALSE(Exists(s));
    EXPECT_TRUE(Exists(s + ".w"));
    // the component's own error box, shown like every box of the program
    EXPECT_EQ(boxes, std::vector<std::string>{"Unable to load UnzDll.dll"});
    // The impostor leaves a ".loaded" file whenever it is loaded, so this file's absence shows it
    // never was.
    EXPECT_FALSE(Exists(folder + "UnzDll.dll.loaded"));
}

TEST(ZipComponent, WithoutTheLibraryFailsCleanly) {
    TempDir dir;
    int boxCount = 0;
    std::string boxText;
    MakeZip(dir / "p.zip", {{"a.qpr", "a"}}, "");
    TZipBuilder zip;
    zip.ShowBox = [&](const std::string& text, const std::string&, UINT) {
        ++boxCount;
        boxText = text;
        return IDOK;
    };
    zip.DLLDirectory = dir.path();  // no UnzDll.dll here
    std::vector<int> codes, kinds;
    zip.OnMessage = [&](void*, int code, const std::string&) { codes.push_back(code); };
    zip.OnProgress = [&](void*, int kind, const std::string&, int64_t) { kinds.push_back(kind); };
    zip.ExtrBaseDir = dir / "out";
    zip.SetZipFileName(dir / "p.zip");
    // Count, Extract and CopyFile all fail without the library; together they give three code-0
    // messages and three boxes.
    EXPECT_EQ(zip.Count(), 0);
    EXPECT_EQ(zip.Extract(), 0);
    EXPECT_EQ(zip.SuccessCnt(), 0);
    EXPECT_FALSE(zip.CopyFile(dir / "p.zip", dir / "q.zip"));
    EXPECT_FALSE(Exists(dir / "q.zip"));
    EXPECT_EQ(codes, std::vector<int>(3, 0));           // every problem reported with code 0
    // Extract still sends EndOfBatch, so anything waiting for the end of the batch is not left
    // waiting.
    EXPECT_EQ(kinds, std::vector<int>{EndOfBatch});     // a waiter on the end is released
    EXPECT_EQ(boxCount, 3);
    EXPECT_NE(boxText.find("UnzDll.dll"), std::string::npos);
}

TEST(ZipComponent, WholeZipWithProgressAndMessages) {
    TempDir dir;
    MakeZip(dir / "presets.zip",
            {{"Warm.qpr", "w"}, {"sub/Bright.qpr", "b"}, {"..\\..\\Escape.qpr", "e"}, {"Flat.qpr", "f"}},
            "");
    TZipBuilder zip;
    zip.DLLDirectory = ProgramDir();
    zip.TempDir = dir.path();
    zip.ExtrBaseDir = dir / "presets";
    zip.ExtrOptions |= ExtrOverWrite;
    zip.SetZipFileName(dir / "presets.zip");
    ASSERT_EQ(zip.Count(), 4);
    std::vector<std::pair<int, std::string>> progress;
    std::vector<int> codes;
    zip.OnProgress = [&](void* sender, int kind, const std::string& name, int64_t) {
        EXPECT_EQ(sender, &zip);
        progress.push_back({kind, name});
    };
    zip.OnMessage = [&](void*, int code, const std::string&) { codes.push_back(code); };
    CreateDirectoryA((dir / "presets").c_str(), nullptr);
    // Progress sends one NewFile per member under its stored name, then one EndOfBatch, five in
    // all. The files are written without their folders, so "..\..\Escape.qpr" lands inside the
    // base folder.
    EXPECT_EQ(zip.Extract(), 4);
    ASSERT_EQ(progress.size(), 5u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(progress[i].first, NewFile);
    EXPECT_EQ(progress[1].second, "sub/Bright.qpr");
    EXPECT_EQ(progress[4].first, EndOfBatch);
    EXPECT_TRUE(codes.empty());
    // folder names dropped; nothing outside the base folder
    auto files = ListFiles(dir / "presets\\");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Bright.qpr", "Escape.qpr", "Flat.qpr", "Warm.qpr"}));
    EXPECT_EQ(ListFiles(dir.path()).size(), 5u);  // the zip + four presets

    // a broken zip: an error message with a non-zero code, then the end
    WriteFile(dir / "broken.zip", "garbage, not a zip");
    zip.SetZipFileName(dir / "broken.zip");
    EXPECT_EQ(zip.Count(), 0);
    progress.clear();
    codes.clear();
    EXPECT_EQ(zip.Extract(), 0);
    ASSERT_FALSE(codes.empty());
    EXPECT_NE(codes[0], 0);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].first, EndOfBatch);
}
