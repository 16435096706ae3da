// The facts about the running program that the jobs share
// (system/Process.h): where the program lies, the temporary folder, string
// values of a registry key the test makes under HKCU and removes again, and
// the message pump with its WM_QUIT and kept-exception rules.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <exception>
#include <string>

#include "system/Files.h"
#include "system/KeptException.h"
#include "system/Process.h"

namespace {

bool EqualNoCase(const std::string& a, const std::string& b) {
    // The sizes are checked first; CompareStringA then gets explicit lengths and the invariant
    // locale, so the result does not depend on the user's language.
    return a.size() == b.size() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(),
                                                  int(a.size()), b.c_str(), int(b.size())) ==
                                       CSTR_EQUAL;
}

TEST(ProgramFolder, EndsWithABackslashAndHoldsThisProgram) {
    const std::string folder = sys::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    EXPECT_TRUE(sys::IsDirectory(folder)) << folder;
    // process_tests.exe is the name of this test program, so the folder must be the one it was
    // started from.
    EXPECT_TRUE(sys::IsFile(folder + "process_tests.exe")) << folder;
    // the program's own path is that file, in the folder's spelling
    const std::string file = sys::ProgramFile();
    EXPECT_TRUE(EqualNoCase(file, folder + "process_tests.exe")) << file;
    // This prefix comparison is case-sensitive, unlike EqualNoCase above: ProgramFile must spell
    // the folder exactly as ProgramFolder does.
    EXPECT_EQ(file.compare(0, folder.size(), folder), 0) << file;
}

// The temporary folder follows TMP, as GetTempPath does, and always ends
// with one backslash.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[MAX_PATH] = {};
        DWORD n = GetEnvironmentVariableA("TMP", buf, sizeof buf);
        // GetEnvironmentVariableA returns 0 when TMP is unset and the needed size when the buffer
        // is too small, so only a value that fit counts as saved.
        hadTmp_ = n > 0 && n < sizeof buf;
        savedTmp_ = hadTmp_ ? buf : "";
    }
    void TearDown() override {
        // Passing nullptr removes TMP again when it was unset before. RemoveDirectoryA succeeds
        // only on an empty folder, which is what the test leaves behind.
        SetEnvironmentVariableA("TMP", hadTmp_ ? savedTmp_.c_str() : nullptr);
        if (!made_.empty()) RemoveDirectoryA(made_.c_str());
    }
    bool hadTmp_ = false;
    std::string savedTmp_, made_;
};

TEST_F(TempFolder, ExistsAndTakesANewFile) {
    const std::string temp = sys::TempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), '\\');
    EXPECT_NE(temp.compare(temp.size() - 2, 2, "\\\\"), 0) << "one final backslash: " << temp;
    EXPECT_TRUE(sys::IsDirectory(temp)) << temp;
    const std::string probe =
        temp + "process-test-" + std::to_string(GetCurrentProcessId()) + ".tmp";
    // CREATE_NEW fails if the name already exists, the process id keeps parallel runs apart, and
    // delete-on-close removes the probe when the handle is closed.
    HANDLE h = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << probe << " error " << GetLastError();
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

TEST_F(TempFolder, FollowsTmpWithoutItsFinalBackslash) {
    const std::string base = sys::TempFolder();
    ASSERT_FALSE(base.empty());
    made_ = base + "process-test-tmp-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(made_.c_str(), nullptr)) << made_;
    ASSERT_TRUE(SetEnvironmentVariableA("TMP", made_.c_str()));
    // TMP set without and then with a final backslash must both yield the folder with exactly one.
    EXPECT_TRUE(EqualNoCase(sys::TempFolder(), made_ + "\\")) << sys::TempFolder();
    ASSERT_TRUE(SetEnvironmentVariableA("TMP", (made_ + "\\").c_str()));
    EXPECT_TRUE(EqualNoCase(sys::TempFolder(), made_ + "\\")) << sys::TempFolder();
}

// A key of this test's own below HKCU, with one value of each kind the
// reader meets; removed again when the test ends.
class ReadRegString : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the key name keeps concurrent test programs from sharing a key.
        path_ = "Software\\CorvanaSetupTests\\Process-" + std::to_string(GetCurrentProcessId());
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0,
                                  KEY_READ | KEY_WRITE, nullptr, &key_, nullptr),
                  ERROR_SUCCESS);
        // Each byte string includes its terminating zero: "hello" is 5 letters plus 1. "ab\0cd" is
        // written as 6 bytes, a b 0 c d 0, so the reader stops at "ab". The empty value is a lone
        // zero byte, and "long" is 5001 bytes.
        SetString("plain", REG_SZ, std::string("hello", 6));
        SetString("expand", REG_EXPAND_SZ, std::string("%TEMP%\\x", 9));
        SetString("cut", REG_SZ, std::string("ab\0cd", 6));
        SetString("empty", REG_SZ, std::string("", 1));
        SetString("long", REG_SZ, std::string(5000, 'L') + '\0');
        DWORD number = 7;
        ASSERT_EQ(RegSetValueExA(key_, "number", 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&number), sizeof number),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key_, "bytes", 0, REG_BINARY,
                                 reinterpret_cast<const BYTE*>("abc"), 3),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        if (key_) RegCloseKey(key_);
        RegDeleteKeyA(HKEY_CURRENT_USER, path_.c_str());
        // RegDeleteKeyA will not delete a key that still has subkeys, so the shared parent goes
        // only when no other run's key remains.
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\CorvanaSetupTests");   // when empty
    }
    void SetString(const char* name, DWORD type, const std::string& bytes) {
        // The full bytes.size() is passed, so the embedded and trailing zeros are stored exactly
        // as built.
        ASSERT_EQ(RegSetValueExA(key_, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                 DWORD(bytes.size())),
                  ERROR_SUCCESS)
            << name;
    }
    std::string path_;
    HKEY key_ = nullptr;
};

TEST_F(ReadRegString, EachKindOfValue) {
    struct Case {
        const char* name;
        sys::TRegRead result;
        std::string value;
    };
    const Case cases[] = {
        {"plain", sys::TRegRead::Ok, "hello"},
        {"expand", sys::TRegRead::Ok, "%TEMP%\\x"},   // not expanded
        {"cut", sys::TRegRead::Ok, "ab"},             // up to the first zero
        {"empty", sys::TRegRead::Ok, ""},
        {"long", sys::TRegRead::Ok, std::string(5000, 'L')},
        {"missing", sys::TRegRead::Missing, ""},
        {"number", sys::TRegRead::WrongType, ""},
        {"bytes", sys::TRegRead::WrongType, ""},
    };
    for (const Case& c : cases) {
        // Presetting a value shows it is cleared on every result, Missing and WrongType included.
        std::string value = "left over";   // cleared whatever the result
        EXPECT_EQ(sys::ReadRegString(key_, c.name, value), c.result) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
}

TEST_F(ReadRegString, NoKeyIsAnError) {
    std::string value = "left over";
    EXPECT_EQ(sys::ReadRegString(nullptr, "plain", value), sys::TRegRead::Error);
    EXPECT_TRUE(value.empty());
}

// A window that counts the WM_APP messages it gets; one with lParam 1
// throws inside the window procedure, which keeps the exception as every
// window procedure of the program does.
class TestError : public std::exception {
public:
    const char* what() const noexcept override { return "thrown in a window procedure"; }
};

int g_dispatched = 0;

// For lParam 1 the exception is thrown and caught inside the procedure and handed to
// KeepCurrentException, so it never propagates out through DispatchMessage.
LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_APP) {
        ++g_dispatched;
        if (lp == 1) {
            try {
                throw TestError();
            } catch (...) {
                sys::KeepCurrentException();
            }
        }
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

class PumpMessages : public ::testing::Test {
protected:
    void SetUp() override {
        g_dispatched = 0;
        sys::KeptException() = nullptr;
        WNDCLASSA wc = {};
        wc.lpfnWndProc = CountingProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "CorvanaPumpTest";
        // The return value is not checked: from the second test on, the class already exists and
        // CreateWindowA still finds it by name.
        RegisterClassA(&wc);
        // HWND_MESSAGE makes a message-only window; messages posted to it land in this thread's
        // queue, which PumpMessages reads.
        window_ = CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                wc.hInstance, nullptr);
        ASSERT_NE(window_, nullptr) << "error " << GetLastError();
        // Emptying the queue first keeps messages left by earlier code from being counted.
        Drain();
    }
    void TearDown() override {
        if (window_) DestroyWindow(window_);
        // Draining after DestroyWindow also removes a WM_QUIT a test left, which would otherwise
        // end a later pump early.
        Drain();
        sys::KeptException() = nullptr;
    }
    // what is left in this thread's queue, WM_QUIT included
    static void Drain() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void Post(LPARAM lp) { ASSERT_TRUE(PostMessageA(window_, WM_APP, 0, lp)); }
    HWND window_ = nullptr;
};

TEST_F(PumpMessages, DispatchesEveryWaitingMessage) {
    EXPECT_TRUE(sys::PumpMessages());   // nothing waiting
    EXPECT_EQ(g_dispatched, 0);
    Post(0);
    Post(0);
    EXPECT_TRUE(sys::PumpMessages());
    EXPECT_EQ(g_dispatched, 2);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, window_, WM_APP, WM_APP, PM_NOREMOVE));
}

TEST_F(PumpMessages, PostsWmQuitAgainForTheMainLoopAndStops) {
    Post(0);
    // WM_QUIT is retrieved only when no other message waits, so the WM_APP is dispatched first.
    // The pump then returns false and posts the quit again, and the peek below finds it with exit
    // code 7.
    PostQuitMessage(7);   // comes once nothing else waits
    EXPECT_FALSE(sys::PumpMessages());
    EXPECT_EQ(g_dispatched, 1);
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, WPARAM(7));
}

TEST_F(PumpMessages, RethrowThrowsAfterTheDispatchThatKeptIt) {
    Post(1);
    Post(0);
    // The first message keeps an exception, and Rethrow throws it right after that dispatch,
    // leaving the second WM_APP queued; the next pump dispatches it.
    EXPECT_THROW(sys::PumpMessages(sys::TKept::Rethrow), TestError);
    EXPECT_EQ(g_dispatched, 1) << "nothing after the message that threw";
    EXPECT_FALSE(sys::KeptException()) << "the exception is thrown once";
    EXPECT_TRUE(sys::PumpMessages(sys::TKept::Rethrow));
    EXPECT_EQ(g_dispatched, 2);
}

TEST_F(PumpMessages, LeaveGoesOnAndKeepsTheException) {
    Post(1);
    Post(0);
    // With Leave, the kept exception does not stop the pump: both messages are dispatched and the
    // exception stays kept.
    EXPECT_TRUE(sys::PumpMessages(sys::TKept::Leave));
    EXPECT_EQ(g_dispatched, 2);
    ASSERT_TRUE(sys::KeptException());
    // a later pump that rethrows throws it after its next dispatch
    Post(0);
    // The exception kept earlier is thrown only after this pump has dispatched the new message, so
    // the count reaches 3 before the throw.
    EXPECT_THROW(sys::PumpMessages(sys::TKept::Rethrow), TestError);
    EXPECT_EQ(g_dispatched, 3);
    EXPECT_FALSE(sys::KeptException());
}

} // namespace
