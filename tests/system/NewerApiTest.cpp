// The functions newer than Windows XP and their XP fallbacks
// (system/NewerApi.h) give the same answers: each case runs once with what
// this system has and once on the fallbacks alone. The lock and condition
// of system/Sync.h hand work between two threads both ways.
#include <gtest/gtest.h>

#include <windows.h>

#include <mutex>
#include <string>

#include "SystemTestSupport.h"
#include "system/FileOps.h"
#include "system/NewerApi.h"
#include "system/Sync.h"

namespace {

using namespace testsupport;

class NewerApi : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The parameter picks the implementation: true switches the system helpers to their
        // Windows XP fallbacks, false keeps what this system offers, so every test below runs once
        // each way.
        sys::UseXpFallbacksForTesting(GetParam());
        // A fatal failure in SetUp skips the test body, so a switch that did not take never
        // produces a passing run on the wrong implementation.
        ASSERT_EQ(sys::HasNewerApi(), !GetParam());
    }
    // Switching back keeps later suites in the same program on the newer functions.
    void TearDown() override { sys::UseXpFallbacksForTesting(false); }
};

HANDLE Open(const std::string& path, DWORD access) {
    // Backup semantics lets the same call open folders as well as files, the reparse-point flag
    // opens a link itself rather than its target, and sharing read, write and delete keeps other
    // open handles from making the open fail.
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

TEST_P(NewerApi, AttributesReadAndSetThroughTheHandle) {
    const std::string dir = FreshFolder("newerapi-attr");
    const std::string file = dir + "a.txt";
    ASSERT_TRUE(WriteText(file, "x"));
    ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    HANDLE h = Open(file, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD a = 0;
    ASSERT_TRUE(sys::HandleAttributes(h, a));
    // Only these three bits are compared, because the system may set others such as the archive
    // bit when the file is written.
    EXPECT_EQ(a & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY),
              DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(sys::SetHandleAttributes(h, FILE_ATTRIBUTE_NORMAL));
    CloseHandle(h);
    // The check goes through the path after the handle is closed, so it sees what reached the
    // disk.
    EXPECT_EQ(GetFileAttributesA(file.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              0u);

    // Opening a folder needs FILE_FLAG_BACKUP_SEMANTICS, which Open always passes.
    HANDLE folder = Open(dir, FILE_READ_ATTRIBUTES);
    ASSERT_NE(folder, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(sys::HandleAttributes(folder, a));
    EXPECT_TRUE(a & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(folder);
}

TEST_P(NewerApi, MarkedForDeletionGoesWhenClosedAndAFullFolderStays) {
    const std::string dir = FreshFolder("newerapi-del");
    const std::string file = dir + "a.txt";
    ASSERT_TRUE(WriteText(file, "x"));
    HANDLE h = Open(file, DELETE | FILE_READ_ATTRIBUTES);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(sys::MarkHandleForDeletion(h));
    CloseHandle(h);
    EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);

    // The file is written again so the folder is not empty; marking a non-empty folder must fail
    // with ERROR_DIR_NOT_EMPTY left in GetLastError.
    ASSERT_TRUE(WriteText(file, "x"));
    HANDLE folder = Open(dir, DELETE | FILE_READ_ATTRIBUTES);
    ASSERT_NE(folder, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(sys::MarkHandleForDeletion(folder));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIR_NOT_EMPTY));
    CloseHandle(folder);
    EXPECT_NE(GetFileAttributesA(dir.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_P(NewerApi, FinalPathIsWhereTheHandleLeads) {
    const std::string dir = FreshFolder("newerapi-path");
    ASSERT_TRUE(CreateDirectoryA((dir + "Sub Folder").c_str(), nullptr));
    const std::string file = dir + "Sub Folder\\Grüße.txt";
    ASSERT_TRUE(WriteText(file, "x"));
    // Three kinds of target: a file with non-ASCII letters, a folder with a space, and the drive
    // root such as "C:\", cut from the fresh folder's path.
    for (const std::string& path : {file, dir + "Sub Folder", dir.substr(0, 3)}) {
        HANDLE h = Open(path, FILE_READ_ATTRIBUTES);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
        std::wstring real = sys::FinalPathOfHandle(h);
        CloseHandle(h);
        EXPECT_TRUE(sys::SamePathText(real, sys::Widen(path)))
            << path << " led to " << std::string(real.begin(), real.end());
        // A final path that still starts with two backslashes, as in a "\\?\" form, fails here
        // even when SamePathText accepts it.
        EXPECT_NE(real.compare(0, 2, L"\\\\"), 0) << "a prefix is left";
    }
}

struct TextCase {
    const wchar_t* a;
    const wchar_t* b;
    bool equal;
};

TEST_P(NewerApi, LetterCaseDoesNotCountButLettersDo) {
    const TextCase cases[] = {
        {L"C:\\Program Files\\Corvana II", L"c:\\PROGRAM FILES\\corvana ii", true},
        {L"C:\\Daten\\Grüße", L"C:\\DATEN\\GRÜSSE", false},   // ß is not SS
        {L"C:\\Daten\\Grüße", L"c:\\daten\\GRÜßE", true},
        {L"C:\\a", L"C:\\a\\", false},
        {L"C:\\a", L"C:\\b", false},
        {L"", L"", true},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(sys::EqualIgnoringCase(c.a, c.b), c.equal)
            << std::string(c.a, c.a + wcslen(c.a));
}

// Work handed from one thread to another and the answer handed back,
// many times, through one lock and one condition.
TEST_P(NewerApi, LockAndConditionHandWorkBothWays) {
    sys::TLock lock;
    sys::TCondition changed;
    int asked = 0, answered = 0;
    bool stop = false;
    const int rounds = 2000;
    sys::TThread worker;
    ASSERT_TRUE(worker.Start([&] {
        std::unique_lock<sys::TLock> hold(lock);
        for (;;) {
            // The worker sleeps until there is an unanswered request or stop is set; pending work
            // is checked first, so it is done before stopping.
            changed.Wait(hold, [&] { return asked > answered || stop; });
            if (asked > answered) {
                ++answered;
                // The lock is released before notifying, so the woken main thread does not block
                // at once on a lock the worker still holds.
                hold.unlock();
                changed.NotifyAll();
                hold.lock();
            } else {
                return;
            }
        }
    }));
    // Each round raises asked under the lock, wakes the worker and waits on the same condition
    // until answered catches up, so the two counters are equal at the end of every round.
    for (int i = 0; i < rounds; ++i) {
        {
            std::lock_guard<sys::TLock> hold(lock);
            ++asked;
        }
        changed.NotifyAll();
        std::unique_lock<sys::TLock> hold(lock);
        changed.Wait(hold, [&] { return answered == asked; });
    }
    {
        // stop is set under the lock, so the worker cannot test its predicate between the write
        // and the notify and miss the wake-up.
        std::lock_guard<sys::TLock> hold(lock);
        stop = true;
    }
    changed.NotifyAll();
    worker.Join();
    // answered is read without the lock, which is sound only because Join has already returned.
    EXPECT_EQ(answered, rounds);
}

INSTANTIATE_TEST_SUITE_P(System, NewerApi, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("XpFallbacks")
                                               : std::string("ThisSystem");
                         });

} // namespace
