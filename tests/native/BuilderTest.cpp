// The archive builder (in-process and the ilbtool command), the payload
// chain's crypto and the payload zips, natively.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "format/IlbFormat.h"
#include "format/PayloadCrypto.h"
#include "tools/IlbBuilder.h"
#include "tests/support/MemZip.h"
#include "tools/ZipStream.h"

namespace fs = std::filesystem;

namespace {

// TempDir creates a fresh directory under /tmp and removes it, with everything in it, when the
// object goes out of scope. operator/ joins a file name onto that path.
class TempDir {
public:
    TempDir() {
        // mkdtemp rewrites the six X's in place, so the template has to be a writable array rather
        // than a string literal.
        char tmpl[] = "/tmp/ilbtest.XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }
private:
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& data) {
    // The temporary stream is flushed and closed at the end of this statement. The file is
    // therefore complete before a later line reads it or hands it to a tool.
    std::ofstream(path, std::ios::binary) << data;
}
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
// Noise returns n bytes from a Mersenne Twister seeded with `seed`, keeping the low byte of each
// output. The same seed always gives the same bytes.
std::string Noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = char(rng());
    return s;
}

struct ToolRun {
    int code;
    std::string out, err;
};
// RunTool runs the tool at the path given by ILBTOOL through the shell. Its stdout and stderr go
// to files in `dir`, which are read back into the result.
ToolRun RunTool(const std::string& args, const TempDir& dir) {
    std::string out = dir / "stdout.txt", err = dir / "stderr.txt";
    std::string cmd = std::string(ILBTOOL) + " " + args + " >" + out + " 2>" + err;
    int st = std::system(cmd.c_str());
    // A process ended by a signal is reported as -1, which no exit status can equal.
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, ReadFile(out), ReadFile(err)};
}

} // namespace

// Three files are built into an archive and read back: one empty, one binary and one of 20 MiB.
// Each payload then goes through the whole chain of decrypt, unzip and digest.
TEST(PayloadChain, RoundTripEmptyBinaryAndTwentyMegabytes) {
    TempDir dir;
    std::string binary;
    // The bytes 0 to 255, NUL included, put every byte value in the binary file before the noise.
    for (int i = 0; i < 256; ++i) binary += char(i);
    binary += Noise(100000, 1);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"0001empty.txt", ""}, {"0002binary.bin", binary}, {"0003big.dat", Noise(20 << 20, 2)}};
    ilb::Manifest m;
    m.Header.VersionMajor = 2;
    m.Header.VersionMinor = 10;
    m.Header.VersionBuild = 15;
    std::strcpy(m.Header.BuildDate, "2024-05-17 12:34");
    uint32_t kind = 1;
    for (const auto& [name, data] : files) {
        WriteFile(dir / name, data);
        // Kinds count up from 1 in file order, which the callback checks against seen + 1.
        m.Entries.push_back({kind++, dir / name, name, 0});
    }
    ilb::Secrets s = ilb::BuildSecrets();
    std::string error;
    ASSERT_TRUE(ilb::BuildArchive(m, s, dir / "qptinst.ilb", {}, error)) << error;

    std::string archive = ReadFile(dir / "qptinst.ilb");
    ilb::MemorySource src(reinterpret_cast<const uint8_t*>(archive.data()), archive.size());
    ilb::ArchiveHeader h;
    size_t seen = 0;
    // The callback uses `seen` to pair each entry with the file at the same position, so entries
    // must arrive in manifest order.
    auto st = ilb::ReadArchive(src, s.ScrambleByte, h, true, [&](const ilb::Entry& e) {
        const auto& [name, data] = files[seen];
        EXPECT_EQ(ilb::StoredNameText(e.Record), name);
        EXPECT_EQ(e.Record.Kind, seen + 1);
        // 32 characters is the length of an MD5 hex string, which is compared with Md5HexOfFile
        // further down.
        EXPECT_EQ(e.Digest.size(), 32u);
        // the payload chain on the staged file: decrypt, unzip, digest
        std::string staged = dir / name;
        // The payload is written over the source file of the same name, which is no longer needed.
        // It is then decrypted into a ".w" file beside it.
        WriteFile(staged, std::string(e.Payload.begin(), e.Payload.end()));
        // The pass phrase opens the outer layer and the separate zip password opens the zip, so
        // both secrets from BuildSecrets are exercised.
        EXPECT_TRUE(ilb::DecryptFile(staged, staged + ".w", s.Passphrase));
        std::string member, content, why;
        EXPECT_TRUE(ilb::UnzipSingle(ReadFile(staged + ".w"), s.ZipPassword, member, content, why))
            << why;
        EXPECT_EQ(member, name);
        EXPECT_TRUE(content == data) << name;
        // The unzipped content is written back so that the digest is taken from a file on disk. It
        // must equal the digest stored in the entry.
        WriteFile(staged, content);
        std::string md5;
        EXPECT_TRUE(ilb::Md5HexOfFile(staged, md5));
        EXPECT_EQ(md5, e.Digest);
        ++seen;
        return true;
    });
    EXPECT_EQ(st, ilb::ReadStatus::Ok);
    EXPECT_EQ(seen, files.size());
    // VersionText joins the three version parts with dots.
    EXPECT_EQ(ilb::VersionText(h), "2.10.15");
    EXPECT_EQ(ilb::BuildDateText(h), "2024-05-17 12:34");
    // VerifyArchive opens the file afresh, separately from the in-memory read above.
    EXPECT_TRUE(ilb::VerifyArchive(dir / "qptinst.ilb", s).Ok());
}

// The right pass phrase must succeed. Then each failing case must return false and leave no output
// file behind.
TEST(PayloadChain, DecryptFailsCleanly) {
    TempDir dir;
    std::string cipher = ilb::EncryptBytes(Noise(5000, 3), "QuorvalMantis");
    WriteFile(dir / "p", cipher);
    EXPECT_TRUE(ilb::DecryptFile(dir / "p", dir / "p.w", "QuorvalMantis"));
    // The good output is removed, so the exists checks below see only what the failing calls
    // leave.
    fs::remove(dir / "p.w");
    // wrong pass phrase, one flipped byte (start, middle, MAC), missing file
    EXPECT_FALSE(ilb::DecryptFile(dir / "p", dir / "p.w", "QuorvalMantiz"));
    EXPECT_FALSE(fs::exists(dir / "p.w"));
    // Bit 0x40 is flipped at offset 0, at size / 2 and at size - 1, one offset at a time, each
    // time on a fresh copy of the good cipher.
    for (size_t at : {size_t(0), cipher.size() / 2, cipher.size() - 1}) {
        std::string bad = cipher;
        bad[at] ^= 0x40;
        WriteFile(dir / "p", bad);
        EXPECT_FALSE(ilb::DecryptFile(dir / "p", dir / "p.w", "QuorvalMantis")) << at;
        EXPECT_FALSE(fs::exists(dir / "p.w")) << at;
    }
    EXPECT_FALSE(ilb::DecryptFile(dir / "missing", dir / "m.w", "QuorvalMantis"));
    EXPECT_FALSE(fs::exists(dir / "m.w"));
    // The intact cipher is restored, so the last case fails only because the output folder does
    // not exist.
    WriteFile(dir / "p", cipher);
    EXPECT_FALSE(ilb::DecryptFile(dir / "p", dir / "no-such-dir/p.w", "QuorvalMantis"));
}

TEST(PayloadChain, DigestIgnoresCase) {
    EXPECT_TRUE(ilb::DigestEquals("D41D8CD98F00B204E9800998ECF8427E",
                                  "d47674ac2c7e54972b55dccb0338e717"));
    EXPECT_FALSE(ilb::DigestEquals("D41D8CD98F00B204E9800998ECF8427E",
                                   "D456284BD9EFE5E50B7F6DD89456E04B"));
    EXPECT_FALSE(ilb::DigestEquals("D41D", "D41D8"));
    // The digest of zero bytes is compared in upper case, so Md5Hex returns upper-case hex.
    // DigestEquals ignores case but refuses strings of different lengths.
    EXPECT_EQ(ilb::Md5Hex("", 0), "D41D8CD98F00B204E9800998ECF8427E");
}

// This test needs the Info-ZIP `zip` and `unzip` commands. Our zip must decrypt with `unzip -p`,
// and zips made with `zip -P` must open with UnzipSingle.
TEST(PayloadZip, ReadableByInfoZipAndReadsInfoZip) {
    TempDir dir;
    std::string zip;
    ASSERT_TRUE(ilb::ZipSingle("0001hello.txt", "hello from the builder\n", "s3cret pw", zip));
    WriteFile(dir / "ours.zip", zip);
    ToolRun r{};
    // The password contains a blank, hence the single quotes. `unzip -p` writes the member to
    // stdout, which goes to x.txt.
    std::string cmd = "unzip -p -P 's3cret pw' " + (dir / "ours.zip") + " >" + (dir / "x.txt");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(ReadFile(dir / "x.txt"), "hello from the builder\n");

    WriteFile(dir / "0002third.txt", "made by Info-ZIP\n");
    // The command changes into the directory first, so the member is stored without a folder,
    // matching the name UnzipSingle must report.
    cmd = "cd " + dir.path() + " && zip -q -P pw third.zip 0002third.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string member, content, why;
    EXPECT_TRUE(ilb::UnzipSingle(ReadFile(dir / "third.zip"), "pw", member, content, why)) << why;
    EXPECT_EQ(member, "0002third.txt");
    EXPECT_EQ(content, "made by Info-ZIP\n");
    EXPECT_FALSE(ilb::UnzipSingle(ReadFile(dir / "third.zip"), "wrong", member, content, why));
    // An empty password is refused as well, just like a wrong one, when the member is encrypted.
    EXPECT_FALSE(ilb::UnzipSingle(ReadFile(dir / "third.zip"), "", member, content, why));
    // two members, not a zip, truncated
    cmd = "cd " + dir.path() + " && zip -q -P pw two.zip 0002third.txt ours.zip";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_FALSE(ilb::UnzipSingle(ReadFile(dir / "two.zip"), "pw", member, content, why));
    EXPECT_NE(why.find("2 members"), std::string::npos) << why;
    EXPECT_FALSE(ilb::UnzipSingle("not a zip at all, not at all", "pw", member, content, why));
    EXPECT_FALSE(ilb::UnzipSingle(zip.substr(0, zip.size() / 2), "s3cret pw", member, content, why));
}

TEST(Builder, CommandBuildsListsAndVerifies) {
    TempDir dir;
    WriteFile(dir / "a.txt", "alpha\n");
    WriteFile(dir / "b c.bin", Noise(70000, 4));
    // Manifest lines starting with # are comments. Entry lines give kind, source and stored name,
    // and quotes allow a source with a blank. The listing shows the installed name as the stored
    // name without its first four characters.
    WriteFile(dir / "m.txt",
              "# sample\nversion 2.1.0\ndate 17.05.2024\n1 a.txt 0001a.txt\n"
              "7 \"b c.bin\" 0002b.bin\n");
    ToolRun r = RunTool("build " + (dir / "m.txt") + " " + (dir / "out.ilb"), dir);
    ASSERT_EQ(r.code, 0) << r.err;
    // Progress goes to stderr, leaving stdout for the list and verify output that the checks below
    // search.
    EXPECT_NE(r.err.find("0002b.bin"), std::string::npos);  // progress on stderr
    r = RunTool("list " + (dir / "out.ilb"), dir);
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("version    2.1.0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("0001a.txt -> a.txt"), std::string::npos) << r.out;
    r = RunTool("verify " + (dir / "out.ilb"), dir);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("OK: all 2 entries"), std::string::npos) << r.out;

    // a damaged payload byte fails the verification
    std::string a = ReadFile(dir / "out.ilb");
    // The last entry's payload ends the file, so flipping bit 1 ten bytes before the end damages
    // the payload of "0002b.bin".
    a[a.size() - 10] ^= 1;
    WriteFile(dir / "bad.ilb", a);
    r = RunTool("verify " + (dir / "bad.ilb"), dir);
    // The exit codes seen here are 0 for success, 1 for a failed verification or bad input, and 2
    // for an unknown command.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("FAILED"), std::string::npos) << r.out;
    // Only 30 bytes of the archive are kept, and the tool must say which part is too short.
    WriteFile(dir / "short.ilb", a.substr(0, 30));
    r = RunTool("verify " + (dir / "short.ilb"), dir);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("fewer than 24 header bytes"), std::string::npos) << r.out;
    EXPECT_EQ(RunTool("frobnicate", dir).code, 2);
}

// Each bad manifest must give exit code 1 with the listed message and no out.ilb. An existing
// archive named as the target must stay unchanged, and no file whose path contains ".partial" may
// remain.
TEST(Builder, BadInputLeavesNoArchive) {
    struct Case {
        const char* what;
        std::string manifest;
        const char* message;
    };
    const std::string head = "version 2.1.0\ndate 2024-05-17\n";
    // The cases pin down these rules. "0001" (4 characters) and a 24-character name fall outside 5
    // to 23, and a kind must be 0 to 255. A version needs three parts, each 0 to 255, and a date
    // of 17 characters exceeds 16. Device names are caught case-insensitively, as com1 shows, in
    // both the installed and the stored name.
    const std::vector<Case> cases = {
        {"missing source", head + "1 nosuch.txt 0001nosuch.txt\n", "does not exist"},
        {"stored name of 4", head + "1 a.txt 0001\n", "5 to 23 characters"},
        {"stored name of 24", head + "1 a.txt 0001abcdefghijklmnopqrst\n", "5 to 23 characters"},
        {"stored name with folder", head + "1 a.txt 0001..\\a.txt\n", "plain file name"},
        {"kind 256", head + "256 a.txt 0001a.txt\n", "kind must be a number 0-255"},
        {"kind -1", head + "-1 a.txt 0001a.txt\n", "kind must be a number 0-255"},
        {"version part 256", "version 2.256.0\ndate d\n1 a.txt 0001a.txt\n", "0-255"},
        {"version of two parts", "version 2.1\ndate d\n1 a.txt 0001a.txt\n", "0-255"},
        {"date of 17", "version 1.0.0\ndate 2024-05-17 12:34X\n1 a.txt 0001a.txt\n",
         "1 to 16 characters"},
        {"no version", "date d\n1 a.txt 0001a.txt\n", "no version"},
        {"empty manifest", "", "no version"},
        {"no entries", head, "no entries"},
        {"three fields wrong", head + "1 a.txt\n", "expected <kind>"},
        {"installed name a device", head + "1 a.txt 0001NUL.txt\n", "a Windows device name"},
        {"installed name COM1", head + "1 a.txt 0001com1\n", "a Windows device name"},
        {"stored name a device", head + "1 a.txt AUX.x\n", "a Windows device name"},
        {"trailing dot", head + "1 a.txt 0001a.txt.\n", "ends with a dot or a blank"},
        {"trailing blank", head + "1 a.txt \"0001a.txt \"\n", "ends with a dot or a blank"},
        {"installed as setup.exe", head + "1 a.txt 0001Setup.exe\n", "setup's own files"},
        {"staged as UnzDll.dll", head + "1 a.txt UNZDLL.DLL\n", "setup's own files"},
        {"installed as qptinst.ilb", head + "1 a.txt 0001qptinst.ilb\n", "setup's own files"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteFile(dir / "a.txt", "alpha\n");
        WriteFile(dir / "m.txt", c.manifest);
        // keep.ilb exists beforehand, so the second build can show that a failed build leaves an
        // existing target as it was.
        WriteFile(dir / "keep.ilb", "previous archive");
        ToolRun r = RunTool("build " + (dir / "m.txt") + " " + (dir / "out.ilb"), dir);
        EXPECT_EQ(r.code, 1) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir / "out.ilb")) << c.what;
        // Only the content of keep.ilb is checked after this second run, not its exit code or
        // messages.
        r = RunTool("build " + (dir / "m.txt") + " " + (dir / "keep.ilb"), dir);
        EXPECT_EQ(ReadFile(dir / "keep.ilb"), "previous archive") << c.what;
        for (const auto& f : fs::directory_iterator(dir.path()))
            EXPECT_EQ(f.path().string().find(".partial"), std::string::npos) << c.what;
    }
}

TEST(Builder, VerifyRefusesNamesThatCannotBeInstalled) {
    // an archive made by another builder: the reader takes it, the
    // verification does not call it OK
    TempDir dir;
    WriteFile(dir / "a.txt", "alpha\n");
    // NAX and NUL have the same length, so swapping them later keeps every offset in the archive
    // unchanged.
    WriteFile(dir / "m.txt", "version 2.1.0\ndate d\n1 a.txt 0001a.txt\n1 a.txt 0002NAX.txt\n");
    ToolRun r = RunTool("build " + (dir / "m.txt") + " " + (dir / "out.ilb"), dir);
    ASSERT_EQ(r.code, 0) << r.err;
    // the second record's installed name becomes "NUL.txt" (scrambled bytes)
    std::string a = ReadFile(dir / "out.ilb");
    // The stored name is found by XORing each byte with ScrambleByte, which is how this test
    // expects it to appear in the file.
    std::string key(1, char(ilb::BuildSecrets().ScrambleByte));
    std::string scrambledOld, scrambledNew;
    for (char c : std::string("0002NAX.txt")) scrambledOld += char(c ^ key[0]);
    for (char c : std::string("0002NUL.txt")) scrambledNew += char(c ^ key[0]);
    size_t at = a.find(scrambledOld);
    ASSERT_NE(at, std::string::npos);
    // The replacement has exactly the length of the text it overwrites, so only the name bytes
    // change.
    a.replace(at, scrambledNew.size(), scrambledNew);
    WriteFile(dir / "bad.ilb", a);

    r = RunTool("list " + (dir / "bad.ilb"), dir);
    // Listing reports the bad name but still exits 0, while verify must fail the same archive.
    EXPECT_EQ(r.code, 0) << r.out;  // listing only tells
    EXPECT_NE(r.out.find("0002NUL.txt -> NUL.txt  payload"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(cannot be installed: a Windows device name"), std::string::npos) << r.out;
    r = RunTool("verify " + (dir / "bad.ilb"), dir);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("FAILED: the name cannot be installed: a Windows device name"),
              std::string::npos) << r.out;
    // Only the device-name entry fails, so the summary counts 1 bad entry of 2 and no "OK: all"
    // line may appear.
    EXPECT_NE(r.out.find("FAILED: 1 of 2 entries are bad"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("OK: all"), std::string::npos) << r.out;
}

TEST(Builder, AnyFailureEndsWithAMessageNotAnAbort) {
    // Out of memory, for real: the address space is limited below what
    // reading the manifest needs; the program's own guard speaks.
    TempDir dir;
    // 150000 KiB is about 146 MiB of address space, well under the 300 MiB file.
    const std::string limit = "ulimit -v 150000; ";  // KiB of address space
    // `truncate -s 300M` makes a 300 MiB file of zero bytes without the test having to write them.
    std::string cmd = "truncate -s 300M " + (dir / "huge.txt");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string out = dir / "stdout.txt", err = dir / "stderr.txt";
    // The tool runs inside one `sh -c`, so the ulimit applies to that shell and the tool, not to
    // the test process.
    std::string run = limit + ILBTOOL + std::string(" build ") + (dir / "huge.txt") + " " +
                      (dir / "out.ilb") + " >" + out + " 2>" + err;
    int st = std::system(("sh -c '" + run + "'").c_str());
    // A normal exit, not a signal, shows that the memory failure was caught and reported.
    ASSERT_TRUE(WIFEXITED(st));  // not ended by a signal (abort)
    EXPECT_EQ(WEXITSTATUS(st), 1);
    std::string text = ReadFile(err);
    EXPECT_NE(text.find("ilbtool: failed: "), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(dir / "out.ilb"));
    for (const auto& f : fs::directory_iterator(dir.path()))
        EXPECT_EQ(f.path().string().find(".partial"), std::string::npos);
}

TEST(Builder, SourceLargerThanTheAddressSpaceBuildsAndVerifies) {
    // Sources, zips and payloads are streamed: a 300 MB file is packed and
    // verified by a program that cannot hold even half of it.
    TempDir dir;
    // This is the same address-space limit as the previous test, so holding the whole source in
    // memory would fail.
    const std::string limit = "ulimit -v 150000; ";  // KiB of address space
    std::string cmd = "truncate -s 300M " + (dir / "huge.dat");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    WriteFile(dir / "small.txt", "small\n");
    WriteFile(dir / "m.txt", "version 2.1.0\ndate d\n1 huge.dat 0001huge.dat\n1 small.txt 0002small.txt\n");
    // Build and verify both run under the limit, and each must exit 0. The stdout left by verify
    // is then searched.
    for (const std::string& args : {"build " + (dir / "m.txt") + " " + (dir / "out.ilb"),
                                    "verify " + (dir / "out.ilb")}) {
        std::string out = dir / "stdout.txt", err = dir / "stderr.txt";
        std::string run = limit + ILBTOOL + std::string(" ") + args + " >" + out + " 2>" + err;
        int st = std::system(("sh -c '" + run + "'").c_str());
        ASSERT_TRUE(WIFEXITED(st)) << args;
        EXPECT_EQ(WEXITSTATUS(st), 0) << args << ": " << ReadFile(out) << ReadFile(err);
    }
    // 314572800 = 300 × 1048576, the length `truncate -s 300M` gives huge.dat.
    EXPECT_NE(ReadFile(dir / "stdout.txt").find("OK (314572800 bytes)"), std::string::npos)
        << ReadFile(dir / "stdout.txt");
    for (const auto& f : fs::directory_iterator(dir.path()))
        EXPECT_EQ(f.path().string().find(".partial"), std::string::npos);
}

namespace {
// A file of n bytes that deflate handles in several steps: text lines and
// noise in turns, so it crosses the 1 MiB reading steps with both kinds.
std::string Mixed(size_t n, unsigned seed) {
    std::string s;
    std::mt19937 rng(seed);
    while (s.size() < n) {
        if (rng() % 2) {
            // Noise runs are 50000 to 249999 bytes long, each with a fresh seed drawn from rng.
            s += Noise(50000 + rng() % 200000, rng());
        } else {
            // A text run adds 4000 numbered lines ending in CR LF.
            for (int i = 0; i < 4000; ++i) s += "line " + std::to_string(i) + " of the text\r\n";
        }
    }
    // The last run usually overshoots, so the string is cut to exactly n bytes.
    s.resize(n);
    return s;
}
} // namespace

TEST(Builder, StreamedBuildWritesWhatTheWholeFilePathWrote) {
    // The builder streams every file; the bytes are those of the former
    // whole-file path (ZipSingle of the content held in memory, then the
    // pass-phrase encryption of that zip). Only the encryptor's salt, drawn
    // from the clock, differs from run to run, so each payload is compared
    // once decrypted, and its length as a whole.
    TempDir dir;
    const std::vector<std::pair<std::string, std::string>> files = {
        {"0001empty.txt", ""},
        {"0002hello.txt", "hello\n"},
        {"0003noise.bin", Noise(70000, 5)},
        {"0004mixed.dat", Mixed(3500000, 6)},  // more than three reading steps
    };
    ilb::Manifest m;
    m.Header.VersionMajor = 2, m.Header.VersionMinor = 1, m.Header.VersionBuild = 7;
    std::strcpy(m.Header.BuildDate, "2024-05-17");
    uint32_t kind = 1;
    for (const auto& [name, data] : files) {
        WriteFile(dir / name, data);
        m.Entries.push_back({kind++, dir / name, name, 0});
    }
    ilb::ZipStamp stamp;
    // The fixed stamp gives both the builder and ZipSingle the same time, date and Head bytes, so
    // their zips can be compared byte for byte.
    stamp.DosTime = 0x6b3c, stamp.DosDate = 0x58b1;
    for (size_t i = 0; i < sizeof stamp.Head; ++i) stamp.Head[i] = uint8_t(17 * i + 3);
    ilb::Secrets s = ilb::BuildSecrets();
    std::string error;
    ASSERT_TRUE(ilb::BuildArchive(m, s, dir / "qptinst.ilb", {}, error, &stamp)) << error;

    const std::string archive = ReadFile(dir / "qptinst.ilb");
    // signature and header as they always were
    uint8_t hb[ilb::kHeaderSize];
    ilb::ArchiveHeader h = m.Header;
    // The manifest header does not carry EntryCount, so it is set here to the number of files for
    // the expected header.
    h.EntryCount = uint32_t(files.size());
    ilb::EncodeHeader(h, hb);
    ilb::ScrambleBytes(hb, sizeof hb, s.ScrambleByte);
    std::string head(reinterpret_cast<const char*>(ilb::kSignature), ilb::kSignatureSize);
    head.append(reinterpret_cast<const char*>(hb), sizeof hb);
    ASSERT_EQ(archive.substr(0, head.size()), head);

    // every entry: digest, record and payload as the whole-file path made them
    size_t at = head.size();
    for (size_t i = 0; i < files.size(); ++i) {
        const auto& [name, data] = files[i];
        std::string zip;
        ASSERT_TRUE(ilb::ZipSingle(name, data, s.ZipPassword, zip, {}, &stamp));
        const std::string payload = ilb::EncryptBytes(zip, s.Passphrase);
        const std::string digest = ilb::Md5Hex(data.data(), data.size());
        ilb::EntryRecord r;
        r.Kind = uint32_t(i + 1);
        std::memcpy(r.StoredName, name.data(), name.size());
        // Size is the encrypted payload's length. Encrypting the same zip again gives the same
        // length despite a new salt, so the framing can match exactly.
        r.Size = uint32_t(payload.size());
        uint8_t rb[ilb::kRecordSize];
        ilb::EncodeRecord(r, rb);
        ilb::ScrambleBytes(rb, sizeof rb, s.ScrambleByte);
        std::string framing = std::string(1, char(digest.size())) + digest +
                              std::string(reinterpret_cast<const char*>(rb), sizeof rb);
        // The assertion stops the loop before substr could run past the end of a short archive.
        ASSERT_LE(at + framing.size() + payload.size(), archive.size()) << name;
        EXPECT_EQ(archive.substr(at, framing.size()), framing) << name;
        at += framing.size();
        std::string plain;
        // The payload is decrypted before comparing, since the salt differs from run to run. The
        // decrypted bytes must then equal the zip made in memory.
        EXPECT_TRUE(ilb::DecryptBytes(archive.substr(at, payload.size()), s.Passphrase, plain)) << name;
        EXPECT_TRUE(plain == zip) << name << ": the payload zip differs";
        at += payload.size();
    }
    // Nothing may follow the last payload.
    EXPECT_EQ(at, archive.size());
    EXPECT_TRUE(ilb::VerifyArchive(dir / "qptinst.ilb", s).Ok());
}

TEST(PayloadZip, StreamReaderAgreesWithTheMemoryReader) {
    // The verification reads payload zips as a stream; it must take and
    // refuse what the reader of whole zips takes and refuses, in whatever
    // pieces the bytes arrive (its reasons may be more precise: a zip cut
    // short is "cut short" rather than "not a zip archive").
    TempDir dir;
    const std::string content = Mixed(300000, 8);
    std::string ours;
    ASSERT_TRUE(ilb::ZipSingle("0001m.dat", content, "pw", ours));
    WriteFile(dir / "0002m.dat", content);
    std::string cmd = "cd " + dir.path() + " && zip -q -P pw infozip.zip 0002m.dat && " +
                      "zip -q -0 stored.zip 0002m.dat && zip -q -P pw two.zip 0002m.dat m2.dat";
    // m2.dat is written before the command runs, even though the command string was built earlier.
    WriteFile(dir / "m2.dat", "second\n");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string flipped = ours;
    // Flipping 0x10 in the middle lands inside the member data of a 300000-byte content.
    flipped[flipped.size() / 2] ^= 0x10;
    struct Case {
        const char* what;
        std::string zip, password;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"ours", ours, "pw", true},
        {"Info-ZIP, encrypted", ReadFile(dir / "infozip.zip"), "pw", true},
        {"Info-ZIP, stored", ReadFile(dir / "stored.zip"), "", true},
        {"wrong password", ours, "wrong", false},
        {"no password", ours, "", false},
        {"two members", ReadFile(dir / "two.zip"), "pw", false},
        {"not a zip", "not a zip at all, not at all", "pw", false},
        {"empty", "", "pw", false},
        {"cut in the header", ours.substr(0, 20), "pw", false},
        {"cut in the data", ours.substr(0, ours.size() / 2), "pw", false},
        {"cut in the directory", ours.substr(0, ours.size() - 30), "pw", false},
        {"one data byte flipped", flipped, "pw", false},
        {"bytes after the end record", ours + "x", "pw", false},
    };
    for (const Case& c : cases) {
        std::string member, content2, why;
        bool memOk = ilb::UnzipSingle(c.zip, c.password, member, content2, why);
        EXPECT_EQ(memOk, c.ok) << c.what << ": " << why;
        // Pieces of 1, 7 and 65536 bytes put boundaries inside every structure. A piece longer
        // than the zip delivers it in a single Put.
        for (size_t piece : {size_t(1), size_t(7), size_t(65536), c.zip.size() + 1}) {
            std::string streamed, name, streamWhy;
            uint64_t size = 0;
            ilb::SingleZipReader reader(c.password,
                                        [&](const char* d, size_t n) { streamed.append(d, n); });
            // For the empty case the loop calls Put zero times, so Finish alone must refuse it.
            for (size_t at = 0; at < c.zip.size(); at += piece)
                reader.Put(c.zip.data() + at, std::min(piece, c.zip.size() - at));
            bool ok = reader.Finish(name, size, streamWhy);
            EXPECT_EQ(ok, c.ok) << c.what << " in pieces of " << piece << ": " << streamWhy;
            // Name, size and content are compared only when both readers accept the zip.
            if (ok && memOk) {
                EXPECT_EQ(name, member) << c.what;
                EXPECT_EQ(size, content2.size()) << c.what;
                EXPECT_TRUE(streamed == content2) << c.what;
            }
            if (!ok) {
                // Every refusal by the stream reader must come with a reason.
                EXPECT_FALSE(streamWhy.empty()) << c.what;
            }
        }
    }
}
