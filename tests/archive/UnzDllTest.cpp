// UnzDll.dll through its C interface, loaded like setup.exe loads it.
#include <gtest/gtest.h>

#include <algorithm>

#include "ArchiveTestUtil.h"
#include "system/SafeLoad.h"
#include "unzdll/UnzDll.h"

using namespace testutil;

namespace {

class UnzDll : public ::testing::Test {
protected:
    void SetUp() override {
        dll = LoadLibraryFullPath(ProgramDir() + "UnzDll.dll");
        ASSERT_NE(dll, nullptr);
        // The table is filled through a resolver, the same way a caller outside the tests does it;
        // Load returning false stops the test here, so later tests can call every api member
        // without a null check.
        ASSERT_TRUE(api.Load([&](const char* name) { return GetProcAddress(dll, name); }));
        // The trailing backslash lets tests build member paths as base plus a file name, and every
        // test gets a fresh temporary folder because the fixture is rebuilt for each test.
        base = dir / "base\\";
        CreateDirectoryA(base.c_str(), nullptr);
    }
    void TearDown() override { FreeLibrary(dll); }

    // Receives every callback through the context pointer, so a test can check the order and the
    // codes afterwards. Either stop counter left at zero never triggers, because the list already
    // holds at least one entry when it is compared.
    struct Log {
        std::vector<std::pair<int, std::string>> progress;
        std::vector<std::pair<int, std::string>> messages;
        size_t stopAtProgress = 0;  // answer "stop" to this progress notice (1-based)
        size_t stopAtMessage = 0;   // answer "stop" to this message
    };
    // The count is checked after the push, so stopAtProgress = 2 answers 1 on the second notice
    // itself; every other notice gets 0 and the batch goes on.
    static int UNZ_API OnProgress(void* c, int kind, const char* name, unsigned long long) {
        auto* log = static_cast<Log*>(c);
        log->progress.push_back({kind, name});
        return log->progress.size() == log->stopAtProgress ? 1 : 0;
    }
    // Counts the same way as OnProgress, but over messages only, so a message can stop a batch
    // without counting toward stopAtProgress.
    static int UNZ_API OnMessage(void* c, int code, const char* text) {
        auto* log = static_cast<Log*>(c);
        log->messages.push_back({code, text});
        return log->messages.size() == log->stopAtMessage ? 1 : 0;
    }
    // Stores List's member callbacks in the progress list under UNZ_PROGRESS_MEMBER, so
    // stopAtProgress also counts members here.
    static int UNZ_API OnMember(void* c, const char* name, unsigned long long) {
        auto* log = static_cast<Log*>(c);
        log->progress.push_back({UNZ_PROGRESS_MEMBER, name});
        return log->progress.size() == log->stopAtProgress ? 1 : 0;
    }

    // the bytes of a zip of these members with the password "pw"
    std::string ZipOf(const std::vector<std::pair<std::string, std::string>>& members) {
        // Each call reuses the same file, so the previous zip is removed first. The bytes are
        // returned as a string, so a test can hold several of these zips at once.
        DeleteFileA((dir / "m.zip").c_str());
        MakeZip(dir / "m.zip", members, "pw");
        return ReadFile(dir / "m.zip");
    }

    HMODULE dll = nullptr;
    UnzFunctions api;
    TempDir dir;
    std::string base;
};

} // namespace

// Runs names that climb out of the folder, carry a drive or root, name a device or stream, or name
// a folder, first with flat extraction and then with UNZ_KEEP_DIRS.
TEST_F(UnzDll, StoredNamesNeverLeaveTheBaseFolder) {
    const std::vector<std::string> evil = {
        "..\\up1.txt", "../up2.txt", "..\\..\\..\\up3.txt", "C:\\abs4.txt", "C:abs5.txt",
        "\\root6.txt", "/root7.txt", "sub/../../up8.txt", "CON", "nul.txt", "a:stream9",
        "...", "sub\\..", "dir/"};
    std::vector<std::pair<std::string, std::string>> members;
    for (const auto& n : evil) members.push_back({n, "x"});
    MakeZip(dir / "evil.zip", members, "");
    // The second pass writes into the same base folder, where the first pass already left its
    // files, so UNZ_OVERWRITE is needed in both passes.
    for (unsigned flags : {UNZ_OVERWRITE, UNZ_OVERWRITE | UNZ_KEEP_DIRS}) {
        Log log;
        api.ExtractAll((dir / "evil.zip").c_str(), nullptr, base.c_str(), flags, OnProgress, OnMessage, &log);
        // Refused members still end the batch with UNZ_PROGRESS_END as the last notice.
        ASSERT_FALSE(log.progress.empty());
        EXPECT_EQ(log.progress.back().first, UNZ_PROGRESS_END);
        // Any message sent during this batch must carry a nonzero code.
        for (const auto& m : log.messages) {
            EXPECT_NE(m.first, 0);
        }
        // outside the base folder: only the zip itself
        EXPECT_EQ(ListFiles(dir.path()).size(), ListFiles(base).size() + 1) << flags;
        // These four names are checked at the drive root, where a stored drive or root path would
        // land if it were obeyed.
        EXPECT_FALSE(Exists("C:\\abs4.txt"));
        EXPECT_FALSE(Exists("C:\\abs5.txt"));
        EXPECT_FALSE(Exists("C:\\root6.txt"));
        EXPECT_FALSE(Exists("C:\\root7.txt"));
        // A ".." surviving in a written name would mean a climbing path reached the file system in
        // some form.
        for (const auto& f : ListFiles(base)) {
            EXPECT_EQ(f.find(".."), std::string::npos) << f;
        }
    }
    // folder names dropped: the names land as plain files in the base folder
    auto files = ListFiles(base);
    EXPECT_NE(std::find(files.begin(), files.end(), "up1.txt"), files.end());
    EXPECT_NE(std::find(files.begin(), files.end(), "abs4.txt"), files.end());
    // one member by name: the same guard
    EXPECT_EQ(api.ExtractOne((dir / "evil.zip").c_str(), "C:abs5.txt", nullptr, base.c_str(), UNZ_OVERWRITE),
              UNZ_ERR_UNSAFE_NAME);
    EXPECT_EQ(api.ExtractOne((dir / "evil.zip").c_str(), "CON", nullptr, base.c_str(), UNZ_OVERWRITE),
              UNZ_ERR_UNSAFE_NAME);
}

TEST_F(UnzDll, BadInputGivesErrorsNotCrashes) {
    std::string good = Noise(40000, 3);
    MakeZip(dir / "ok.zip", {{"0001a.bin", good}}, "pw");
    std::string zip = ReadFile(dir / "ok.zip");
    WriteFile(dir / "cut.zip", zip.substr(0, zip.size() / 2));
    WriteFile(dir / "empty.zip", "");
    WriteFile(dir / "text.zip", "this is not a zip");
    std::string damaged = zip;
    // Flips bytes 60, 67, 74 and so on up to 1997, 278 bytes in all. With a password set, the DLL
    // reports this damage as UNZ_ERR_PASSWORD, as the table below expects.
    for (size_t i = 60; i < 2000; i += 7) damaged[i] ^= 0x55;  // inside the member data
    WriteFile(dir / "damaged.zip", damaged);

    struct Case {
        const char* what;
        std::string zip, password;
        int expected;
    };
    const Case cases[] = {
        {"truncated", dir / "cut.zip", "pw", UNZ_ERR_OPEN},
        {"empty file", dir / "empty.zip", "pw", UNZ_ERR_OPEN},
        {"not a zip", dir / "text.zip", "pw", UNZ_ERR_OPEN},
        {"missing", dir / "none.zip", "pw", UNZ_ERR_OPEN},
        {"wrong password", dir / "ok.zip", "PW", UNZ_ERR_PASSWORD},
        {"no password", dir / "ok.zip", "", UNZ_ERR_PASSWORD},
        {"damaged data", dir / "damaged.zip", "pw", UNZ_ERR_PASSWORD},
    };
    // Each case first puts "previous" in the target, so any write, even a partial one, shows up in
    // the two checks that follow.
    for (const auto& c : cases) {
        WriteFile(base + "0001a.bin", "previous");
        EXPECT_EQ(api.ExtractOne(c.zip.c_str(), "0001a.bin", c.password.c_str(), base.c_str(), UNZ_OVERWRITE),
                  c.expected)
            << c.what;
        EXPECT_EQ(ReadFile(base + "0001a.bin"), "previous") << c.what << ": target untouched";
        EXPECT_EQ(ListFiles(base).size(), 1u) << c.what << ": no temporary left";
        Log log;
        // ExtractAll returns the number of files it wrote, 0 here, and reports the failure only
        // through a nonzero message code.
        EXPECT_EQ(api.ExtractAll(c.zip.c_str(), c.password.c_str(), base.c_str(), UNZ_OVERWRITE, OnProgress,
                      OnMessage, &log), 0) << c.what;
        ASSERT_FALSE(log.messages.empty()) << c.what;
        EXPECT_NE(log.messages[0].first, 0) << c.what;
        EXPECT_EQ(log.progress.back().first, UNZ_PROGRESS_END) << c.what;
    }
    // List returns the member count, or the error code negated on failure.
    EXPECT_EQ(api.List((dir / "text.zip").c_str(), nullptr, nullptr), -UNZ_ERR_OPEN);
    EXPECT_EQ(api.List((dir / "ok.zip").c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(api.ExtractOne((dir / "ok.zip").c_str(), "0009other.bin", "pw", base.c_str(), UNZ_OVERWRITE),
              UNZ_ERR_NOT_FOUND);
    // With flags 0, an existing target is refused instead of replaced.
    EXPECT_EQ(api.ExtractOne((dir / "ok.zip").c_str(), "0001a.bin", "pw", base.c_str(), 0), UNZ_ERR_EXISTS);
    EXPECT_EQ(api.ExtractOne((dir / "ok.zip").c_str(), "0001a.bin", "pw", base.c_str(), UNZ_OVERWRITE), UNZ_OK);
    // EXPECT_TRUE is used instead of EXPECT_EQ, so a mismatch does not print 40000 bytes twice.
    EXPECT_TRUE(ReadFile(base + "0001a.bin") == good);
    // A null zip path is rejected before anything is opened.
    EXPECT_EQ(api.ExtractOne(nullptr, "x", "pw", base.c_str(), 0), UNZ_ERR_ARGS);
}

// The single member of a zip in memory into a new file: only a zip of
// exactly one file member of that name, never over an existing file, and
// nothing left behind when it fails.
TEST_F(UnzDll, SingleMemberFromMemoryIntoANewFile) {
    std::string good = Noise(40000, 4);
    std::string one = ZipOf({{"0001a.bin", good}});
    std::string inFolder = ZipOf({{"sub/0001a.bin", good}});
    std::string two = ZipOf({{"0001a.bin", good}, {"0001b.bin", "b"}});
    std::string cut = one.substr(0, one.size() / 2);
    const std::string target = base + "out.tmp";
    // The zip field is a reference, so the cases share the local strings above, which live for the
    // whole test.
    struct Case {
        const char* what;
        const std::string& zip;
        const char* member;
        const char* password;
        int expected;
    };
    const Case cases[] = {
        {"one member", one, "0001a.bin", "pw", UNZ_OK},
        {"name in another case", one, "0001A.BIN", "pw", UNZ_OK},
        {"member in a folder", inFolder, "0001a.bin", "pw", UNZ_OK},
        {"two members", two, "0001a.bin", "pw", UNZ_ERR_NOT_FOUND},
        {"another name", one, "0001b.bin", "pw", UNZ_ERR_NOT_FOUND},
        {"wrong password", one, "0001a.bin", "PW", UNZ_ERR_PASSWORD},
        {"cut short", cut, "0001a.bin", "pw", UNZ_ERR_OPEN},
    };
    for (const Case& c : cases) {
        // Each case starts with no target, so a failure can be checked as no file at all at that
        // path.
        DeleteFileA(target.c_str());
        EXPECT_EQ(api.ExtractSingleFromMemory(c.zip.data(), c.zip.size(), c.member, c.password, target.c_str()),
                  c.expected)
            << c.what;
        if (c.expected == UNZ_OK)
            EXPECT_TRUE(ReadFile(target) == good) << c.what;
        else
            EXPECT_EQ(GetFileAttributesA(target.c_str()), INVALID_FILE_ATTRIBUTES) << c.what;
    }
    WriteFile(target, "previous");
    // An existing target gives UNZ_ERR_WRITE here, not UNZ_ERR_EXISTS as in ExtractOne.
    EXPECT_EQ(api.ExtractSingleFromMemory(one.data(), one.size(), "0001a.bin", "pw", target.c_str()), UNZ_ERR_WRITE);
    EXPECT_EQ(ReadFile(target), "previous") << "an existing file is never touched";
    // Garbage bytes are refused as an archive before anything is written to the separate target
    // "x".
    EXPECT_EQ(api.ExtractSingleFromMemory("not a zip", 9, "0001a.bin", "pw", (base + "x").c_str()), UNZ_ERR_OPEN);
    EXPECT_EQ(api.ExtractSingleFromMemory(nullptr, 0, "0001a.bin", "pw", target.c_str()), UNZ_ERR_ARGS);
}

// The same member into memory: its size and date first, the bytes only
// into a buffer that holds them, with the same refusals as into a file.
TEST_F(UnzDll, SingleMemberFromMemoryIntoMemory) {
    std::string good = Noise(40000, 5);
    std::string one = ZipOf({{"0001a.bin", good}});
    std::string two = ZipOf({{"0001a.bin", good}, {"0001b.bin", "b"}});
    std::string cut = one.substr(0, one.size() / 2);
    // the date the file variant gives the member's file
    const std::string file = base + "date.tmp";
    // The file variant stamps the member's date on the file, and that date is what the memory
    // variant's date must match.
    ASSERT_EQ(api.ExtractSingleFromMemory(one.data(), one.size(), "0001a.bin", "pw", file.c_str()), UNZ_OK);
    WIN32_FILE_ATTRIBUTE_DATA fa{};
    ASSERT_TRUE(GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &fa));
    struct Case {
        const char* what;
        const std::string& zip;
        const char* member;
        const char* password;
        size_t capacity;
        int expected;
    };
    const Case cases[] = {
        {"one member", one, "0001A.BIN", "pw", good.size(), UNZ_OK},
        {"buffer one byte short", one, "0001a.bin", "pw", good.size() - 1, UNZ_ERR_WRITE},
        {"size asked", one, "0001a.bin", "pw", 0, UNZ_ERR_WRITE},
        {"two members", two, "0001a.bin", "pw", good.size(), UNZ_ERR_NOT_FOUND},
        {"another name", one, "0001b.bin", "pw", good.size(), UNZ_ERR_NOT_FOUND},
        {"wrong password", one, "0001a.bin", "PW", good.size(), UNZ_ERR_PASSWORD},
        {"cut short", cut, "0001a.bin", "pw", good.size(), UNZ_ERR_OPEN},
    };
    for (const Case& c : cases) {
        std::string out(c.capacity, '\0');
        // Both are preset to 1, so an output the call left unwritten cannot pass as 40000 or as
        // the right date.
        unsigned long long size = 1;
        unsigned long date = 1;
        EXPECT_EQ(api.ExtractSingleToMemory(c.zip.data(), c.zip.size(), c.member, c.password,
                           c.capacity ? &out[0] : nullptr, c.capacity, &size, &date),
                  c.expected)
            << c.what;
        if (c.expected == UNZ_OK || c.expected == UNZ_ERR_WRITE) {
            EXPECT_EQ(size, good.size()) << c.what;
            FILETIME local, utc;
            // The date packs the DOS date in the high 16 bits and the DOS time in the low 16. It
            // is read as local time and turned into UTC before comparing it with the file's last
            // write time.
            ASSERT_TRUE(DosDateTimeToFileTime(WORD(date >> 16), WORD(date), &local)) << c.what;
            ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
            EXPECT_EQ(CompareFileTime(&utc, &fa.ftLastWriteTime), 0) << c.what;
        }
        if (c.expected == UNZ_OK) {
            EXPECT_TRUE(out == good) << c.what;
        }
    }
    unsigned long long size = 0;
    unsigned long date = 0;
    EXPECT_EQ(api.ExtractSingleToMemory(nullptr, 0, "0001a.bin", "pw", nullptr, 0, &size, &date), UNZ_ERR_ARGS);
    // A null buffer is allowed only together with a capacity of 0.
    EXPECT_EQ(api.ExtractSingleToMemory(one.data(), one.size(), "0001a.bin", "pw", nullptr, 10, &size, &date),
              UNZ_ERR_ARGS);
}

// A deflated member into memory is inflated whole (libdeflate), into a file
// piece by piece (zlib): both give the same code and the same bytes, for the
// member whole and damaged anywhere in its data or cut short.
TEST_F(UnzDll, MemberIntoMemoryAgreesWithMemberIntoAFileOnEveryDamage) {
    std::string text;
    // For example, i = 143 gives 1001 % 1000 = 1, so the numbers repeat and the text compresses
    // well. The loop stops once the text reaches 70000 bytes.
    for (int i = 0; text.size() < 70000; ++i) text += "line " + std::to_string(i * 7 % 1000) + " of the text\n";
    std::string zip = ZipOf({{"0001a.txt", text}});
    ASSERT_LT(zip.size(), text.size() / 2) << "the member is deflated";
    std::string empty = ZipOf({{"0001a.txt", ""}});
    const std::string target = base + "out.tmp";
    // Runs the file and memory variants on the same bytes and requires the same code. When both
    // succeed, the first size bytes of the buffer must equal the file. It returns the file
    // variant's code.
    auto both = [&](const std::string& z, const std::string& what) {
        DeleteFileA(target.c_str());
        int toFile = api.ExtractSingleFromMemory(z.data(), z.size(), "0001a.txt", "pw", target.c_str());
        std::string out(text.size(), '\0');
        unsigned long long size = 0;
        unsigned long date = 0;
        int toMemory = api.ExtractSingleToMemory(z.data(), z.size(), "0001a.txt", "pw", &out[0], out.size(), &size, &date);
        EXPECT_EQ(toMemory, toFile) << what;
        if (toFile == UNZ_OK && toMemory == UNZ_OK) {
            EXPECT_TRUE(out.substr(0, size_t(size)) == ReadFile(target)) << what;
        }
        return toFile;
    };
    EXPECT_EQ(both(zip, "whole"), UNZ_OK);
    EXPECT_EQ(both(empty, "empty member"), UNZ_OK);
    // the member's data lies between its local header (30 bytes, the name)
    // and the directory at the end
    const size_t first = 30 + 9, last = zip.size() - 100;
    int failures = 0;
    for (size_t at = first; at < last; at += 13) {
        std::string bad = zip;
        // One bit per byte, chosen by position: at = 39 gives 39 % 8 = 7 and flips 0x80. Every
        // 13th byte in the range is tried.
        bad[at] = char(bad[at] ^ (1 << (at % 8)));
        failures += both(bad, "bit flipped at " + std::to_string(at)) != UNZ_OK;
    }
    // At least one flip must be detected, or the loop would show nothing about damage.
    EXPECT_GT(failures, 0);
    // Keeps the start of the zip and its last 100 bytes. keep = last rebuilds the whole zip, while
    // the smaller values cut into the member data. Only agreement between the two variants is
    // checked.
    for (size_t keep : {first + 5, first + 12, first + 500, last})
        both(zip.substr(0, keep) + zip.substr(zip.size() - 100), "cut to " + std::to_string(keep));
}

TEST_F(UnzDll, CopyReplacesTargetAndKeepsTheDate) {
    std::string src = dir / "src.bin", dst = dir / "dst.bin";
    WriteFile(src, "new bytes");
    WriteFile(dst, "old");
    // The read-only target must still be replaced by Copy.
    SetFileAttributesA(dst.c_str(), FILE_ATTRIBUTE_READONLY);
    // an old date on the source
    HANDLE h = CreateFileA(src.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // The fields are in SYSTEMTIME order: year, month, day of week, day, hour, minute, second,
    // millisecond. SystemTimeToFileTime ignores the day of week.
    SYSTEMTIME st{2019, 3, 0, 14, 10, 20, 30, 0};
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    // Only the last write time is set; the creation and access times are left as they are.
    SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);

    EXPECT_EQ(api.Copy(src.c_str(), dst.c_str()), UNZ_OK);
    EXPECT_EQ(ReadFile(dst), "new bytes");
    WIN32_FILE_ATTRIBUTE_DATA a{};
    ASSERT_TRUE(GetFileAttributesExA(dst.c_str(), GetFileExInfoStandard, &a));
    // The target takes the source's last write time, not the time of the copy.
    EXPECT_EQ(CompareFileTime(&a.ftLastWriteTime, &ft), 0);
    EXPECT_EQ(api.Copy((dir / "missing").c_str(), dst.c_str()), UNZ_ERR_OPEN);
    // A target in a folder that does not exist gives UNZ_ERR_WRITE, while a missing source gives
    // UNZ_ERR_OPEN.
    EXPECT_EQ(api.Copy(src.c_str(), (dir / "no\\such\\dir.bin").c_str()), UNZ_ERR_WRITE);
}

#ifdef INFOZIP_FIXTURE
// Wine maps the Unix root as drive Z:
static std::string WinePath(const char* unixPath) {
    // For example, "/x/y.zip" becomes "Z:\x\y.zip".
    std::string p = std::string("Z:") + unixPath;
    for (auto& c : p)
        if (c == '/') c = '\\';
    return p;
}

TEST_F(UnzDll, ExtractsAZipMadeByInfoZip) {
    std::string zip = WinePath(INFOZIP_FIXTURE);
    ASSERT_TRUE(Exists(zip)) << zip;
    EXPECT_EQ(api.List(zip.c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(api.ExtractOne(zip.c_str(), "0001notes.txt", "wrong", base.c_str(), UNZ_OVERWRITE),
              UNZ_ERR_PASSWORD);
    // The wrong password leaves nothing behind, not even an empty file.
    EXPECT_TRUE(ListFiles(base).empty());
    ASSERT_EQ(api.ExtractOne(zip.c_str(), "0001notes.txt", "third-party", base.c_str(), UNZ_OVERWRITE), UNZ_OK);
    EXPECT_EQ(ListFiles(base), std::vector<std::string>{"0001notes.txt"});  // folder dropped
    // The extracted bytes must equal the file the fixture zip was made from.
    EXPECT_EQ(ReadFile(base + "0001notes.txt"), ReadFile(WinePath(INFOZIP_SOURCE)));
}
#endif

TEST_F(UnzDll, ACallbackEndsTheBatch) {
    MakeZip(dir / "four.zip", {{"a.qpr", "a"}, {"b.qpr", "b"}, {"CON", "c"}, {"d.qpr", "d"}}, "");
    // progress answers "stop" before the second member: one file, then the end
    Log log;
    // The second notice is for "b.qpr", so only "a.qpr" is written. The stop still produces one
    // UNZ_PROGRESS_END as the third notice.
    log.stopAtProgress = 2;
    EXPECT_EQ(api.ExtractAll((dir / "four.zip").c_str(), nullptr, base.c_str(), UNZ_OVERWRITE, OnProgress,
                  OnMessage, &log), 1);
    EXPECT_EQ(ListFiles(base), std::vector<std::string>{"a.qpr"});
    ASSERT_EQ(log.progress.size(), 3u);
    EXPECT_EQ(log.progress[1].second, "b.qpr");
    EXPECT_EQ(log.progress[2].first, UNZ_PROGRESS_END);  // the end is still told, once
    EXPECT_TRUE(log.messages.empty());

    // a message answers "stop" (the unsafe member "CON"): "d.qpr" is not reached
    Log log2;
    // The first message is the refusal of "CON", after "a.qpr" and "b.qpr" were written, hence the
    // return value of 2.
    log2.stopAtMessage = 1;
    EXPECT_EQ(api.ExtractAll((dir / "four.zip").c_str(), nullptr, base.c_str(), UNZ_OVERWRITE, OnProgress,
                  OnMessage, &log2), 2);
    ASSERT_EQ(log2.messages.size(), 1u);
    EXPECT_EQ(log2.messages[0].first, UNZ_ERR_UNSAFE_NAME);
    EXPECT_FALSE(Exists(base + "d.qpr"));
    EXPECT_EQ(log2.progress.back().first, UNZ_PROGRESS_END);
    EXPECT_EQ(std::count_if(log2.progress.begin(), log2.progress.end(),
                            [](const auto& p) { return p.first == UNZ_PROGRESS_END; }),
              1);

    // the member list ends when its callback says so
    Log log3;
    log3.stopAtProgress = 2;
    // Stopping on the second member makes List return the negated UNZ_ERR_STOPPED, with exactly
    // two member callbacks made.
    EXPECT_EQ(api.List((dir / "four.zip").c_str(), OnMember, &log3), -UNZ_ERR_STOPPED);
    EXPECT_EQ(log3.progress.size(), 2u);
}

// The function table setup.exe loads the library through: whole, or empty
// when one export is missing.
TEST_F(UnzDll, TheFunctionTableIsWholeOrEmpty) {
    EXPECT_EQ(api.Version(), 2);
    // The resolver hides one export at a time. Load must fail and leave each of the four checked
    // pointers null, not just the missing one.
    for (const char* missing : {"UnzVersion", "UnzCopyFile", "UnzExtractSingleToMemory"}) {
        SCOPED_TRACE(missing);
        UnzFunctions partial;
        EXPECT_FALSE(partial.Load([&](const char* name) {
            return std::string(name) == missing ? nullptr : GetProcAddress(dll, name);
        }));
        EXPECT_EQ(partial.Version, nullptr);
        EXPECT_EQ(partial.List, nullptr);
        EXPECT_EQ(partial.ExtractAll, nullptr);
        EXPECT_EQ(partial.Copy, nullptr);
    }
}
