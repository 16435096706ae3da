// The zip component's two guards: an exception thrown while UnzDll.dll
// works comes out of the operation after the library has returned (the
// process lives on), and only the UnzDll.dll built with this program is
// ever loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <stdexcept>

#include "ArchiveTestUtil.h"
#include "archive/VerifiedLibrary.h"
#include "archive/ZipBuilder.h"
#include "system/KeptException.h"
#include "system/Process.h"
#include "unzdll/UnzDll.h"

// kUnzDllSha256, written at build time
#include "UnzDllDigest.h"

using archive::EndOfBatch;
using archive::ExtrOverWrite;
using archive::NewFile;
using archive::TZipBuilder;

using namespace testutil;

namespace {

// A window of this thread whose work throws when it gets kThrowMessage: one
// that the component runs while it processes messages. Like every window
// procedure it lets nothing escape into the system's frames: it keeps the
// exception for the code that dispatched the message.
constexpr UINT kThrowMessage = WM_APP + 7;

LRESULT CALLBACK ThrowingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    try {
        if (msg == kThrowMessage) throw std::runtime_error("thrown by a window procedure");
        return DefWindowProcA(h, msg, wp, lp);
    } catch (...) {
        sys::KeepCurrentException();
        return 0;
    }
}

HWND ThrowingWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ThrowingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ZipTestThrowingWindow";
    RegisterClassA(&wc);
    return CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         wc.hInstance, nullptr);
}

class ZipExceptions : public ::testing::Test {
protected:
    void SetUp() override {
        MakeZip(dir / "presets.zip",
                {{"1.qpr", "one"}, {"2.qpr", "two"}, {"CON", "unsafe"}, {"4.qpr", "four"}}, "");
        zip.DLLDirectory = ProgramDir();
        zip.Unattended = true;
        zip.ExtrBaseDir = dir / "out";
        zip.ExtrOptions |= ExtrOverWrite;
        CreateDirectoryA(zip.ExtrBaseDir.c_str(), nullptr);
        zip.SetZipFileName(dir / "presets.zip");
        ASSERT_EQ(zip.Count(), 4);
    }
    std::vector<std::string> Extracted() {
        auto files = ListFiles(dir / "out\\");
        std::sort(files.begin(), files.end());
        return files;
    }
    // After a failed run the component works as before.
    void StillWorks() {
        zip.OnProgress = [&](void*, int kind, const std::string&, int64_t) { kinds.push_back(kind); };
        zip.OnMessage = nullptr;
        kinds.clear();
        EXPECT_EQ(zip.Extract(), 3);  // "CON" is never written
        EXPECT_EQ(kinds.back(), EndOfBatch);
        EXPECT_EQ(Extracted(), (std::vector<std::string>{"1.qpr", "2.qpr", "4.qpr"}));
    }

    TempDir dir;
    TZipBuilder zip;
    std::vector<int> kinds;
};

} // namespace

TEST_F(ZipExceptions, HandlerExceptionArrivesAfterExtractReturned) {
    int calls = 0;
    zip.OnProgress = [&](void*, int kind, const std::string& name, int64_t) {
        ++calls;
        kinds.push_back(kind);
        if (name == "2.qpr") throw std::runtime_error("handler failed at 2.qpr");
    };
    try {
        zip.Extract();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "handler failed at 2.qpr");
    }
    // the library stopped at once: no later notice, no end-of-batch event
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(kinds, (std::vector<int>{NewFile, NewFile}));
    EXPECT_EQ(Extracted(), std::vector<std::string>{"1.qpr"});
    StillWorks();
}

TEST_F(ZipExceptions, OutOfMemoryInAHandlerArrivesAsBadAlloc) {
    zip.OnProgress = [&](void*, int, const std::string&, int64_t) { throw std::bad_alloc(); };
    EXPECT_THROW(zip.Extract(), std::bad_alloc);
    EXPECT_TRUE(Extracted().empty());
    StillWorks();
}

TEST_F(ZipExceptions, MessageHandlerExceptionArrivesAfterExtractReturned) {
    std::vector<int> codes;
    zip.OnMessage = [&](void*, int code, const std::string&) {
        codes.push_back(code);
        throw std::logic_error("message handler failed");
    };
    zip.OnProgress = [&](void*, int kind, const std::string&, int64_t) { kinds.push_back(kind); };
    EXPECT_THROW(zip.Extract(), std::logic_error);
    EXPECT_EQ(codes, std::vector<int>{UNZ_ERR_UNSAFE_NAME});  // "CON", then nothing more
    EXPECT_EQ(kinds, (std::vector<int>{NewFile, NewFile, NewFile}));
    EXPECT_EQ(Extracted(), (std::vector<std::string>{"1.qpr", "2.qpr"}));
    StillWorks();
}

TEST_F(ZipExceptions, WindowProcedureExceptionArrivesAfterExtractReturned) {
    HWND w = ThrowingWindow();
    ASSERT_NE(w, nullptr);
    zip.PumpMessages = [] { sys::PumpMessages(); };   // as the wizard gives it
    int calls = 0;
    zip.OnProgress = [&](void*, int, const std::string& name, int64_t) {
        ++calls;
        if (name == "2.qpr") PostMessageA(w, kThrowMessage, 0, 0);  // runs in the pump after it
    };
    try {
        zip.Extract();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "thrown by a window procedure");
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Extracted(), std::vector<std::string>{"1.qpr"});
    EXPECT_FALSE(sys::KeptException());  // taken over, not left for later
    DestroyWindow(w);
    StillWorks();
}

// Without a pump (a thread without windows) the component dispatches
// nothing: the message waits in the queue, and the extraction runs through.
TEST_F(ZipExceptions, WithoutAPumpNoMessageIsDispatched) {
    HWND w = ThrowingWindow();
    ASSERT_NE(w, nullptr);
    zip.OnProgress = [&](void*, int kind, const std::string& name, int64_t) {
        kinds.push_back(kind);
        if (name == "1.qpr") PostMessageA(w, kThrowMessage, 0, 0);
    };
    EXPECT_EQ(zip.Extract(), 3);
    EXPECT_EQ(kinds.back(), EndOfBatch);
    EXPECT_FALSE(sys::KeptException());
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, w, kThrowMessage, kThrowMessage, PM_REMOVE));
    DestroyWindow(w);
}

TEST_F(ZipExceptions, NoExceptionIsKeptOverToTheNextOperation) {
    zip.OnProgress = [&](void*, int, const std::string&, int64_t) { throw std::runtime_error("x"); };
    EXPECT_THROW(zip.Extract(), std::runtime_error);
    zip.SetZipFileName(dir / "presets.zip");
    EXPECT_EQ(zip.Count(), 4);
    EXPECT_EQ(zip.Members().size(), 4u);
}

// ------------------------------------------------------------ UnzDll.dll digest

namespace {

class LibraryCheck : public ::testing::Test {
protected:
    // puts a file of these bytes as UnzDll.dll into a folder of its own
    std::string Plant(const std::string& bytes) {
        std::string folder = dir / ("plant" + std::to_string(++planted) + "\\");
        CreateDirectoryA(folder.c_str(), nullptr);
        WriteFile(folder + "UnzDll.dll", bytes);
        return folder;
    }
    TempDir dir;
    int planted = 0;
};

} // namespace

TEST_F(LibraryCheck, TheLibraryBuiltWithThisProgramLoads) {
    std::string folder = Plant(ReadFile(ProgramDir() + "UnzDll.dll"));
    archive::LibraryCheck why;
    HMODULE h = archive::LoadVerifiedLibrary(folder + "UnzDll.dll", kUnzDllSha256, &why);
    ASSERT_NE(h, nullptr) << archive::LibraryCheckText(why);
    EXPECT_EQ(why, archive::LibraryCheck::Ok);
    auto version = reinterpret_cast<decltype(&UnzVersion)>(GetProcAddress(h, "UnzVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), 2);
    FreeLibrary(h);

    // and the component beside the program uses it
    TZipBuilder zip;
    zip.Unattended = true;
    EXPECT_TRUE(zip.DllLoaded());
}

TEST_F(LibraryCheck, ForeignFilesNamedUnzDllAreRefusedUnloaded) {
    std::string real = ReadFile(ProgramDir() + "UnzDll.dll");
    std::string impostor = ReadFile(ProgramDir() + "impostor.dll");
    ASSERT_FALSE(impostor.empty());
    std::string oneByte = real;
    // a byte of the DOS stub's text: the library would still load as it is
    size_t stub = oneByte.find("This program cannot be run");
    ASSERT_NE(stub, std::string::npos);
    oneByte[stub + 5] = 'P';
    struct Case {
        const char* what;
        std::string folder;
        archive::LibraryCheck expected;
    };
    std::string folderNamed = dir / "asfolder\\";
    CreateDirectoryA(folderNamed.c_str(), nullptr);
    CreateDirectoryA((folderNamed + "UnzDll.dll").c_str(), nullptr);
    const Case cases[] = {
        {"a library with the same exports", Plant(impostor), archive::LibraryCheck::Foreign},
        {"the real library with one byte changed", Plant(oneByte), archive::LibraryCheck::Foreign},
        {"the real library cut short", Plant(real.substr(0, real.size() - 1)),
         archive::LibraryCheck::Foreign},
        {"an empty file", Plant(""), archive::LibraryCheck::Foreign},
        {"a folder", folderNamed, archive::LibraryCheck::CannotOpen},
        {"no file", dir / "none\\", archive::LibraryCheck::CannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = c.folder + "UnzDll.dll";
        archive::LibraryCheck why;
        EXPECT_EQ(archive::LoadVerifiedLibrary(path, kUnzDllSha256, &why), nullptr);
        EXPECT_EQ(why, c.expected) << archive::LibraryCheckText(why);
        EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr);  // never mapped
        EXPECT_FALSE(Exists(path + ".loaded"));               // its DllMain never ran

        // the component: a library that cannot be loaded, its box and code 0
        std::vector<std::string> boxes;
        std::vector<int> codes;
        TZipBuilder zip;
        zip.DLLDirectory = c.folder;
        zip.ShowBox = [&](const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return IDOK;
        };
        zip.OnMessage = [&](void*, int code, const std::string&) { codes.push_back(code); };
        MakeZip(dir / "a.zip", {{"a.txt", "a"}}, "");
        zip.SetZipFileName(dir / "a.zip");
        EXPECT_EQ(zip.Count(), 0);
        EXPECT_EQ(boxes, std::vector<std::string>{"Unable to load UnzDll.dll"});
        EXPECT_EQ(codes, std::vector<int>{0});
    }
}

TEST_F(LibraryCheck, TheCheckedFileCannotBeSwappedBeforeItLoads) {
    std::string folder = Plant(ReadFile(ProgramDir() + "UnzDll.dll"));
    std::string path = folder + "UnzDll.dll";
    archive::TVerifiedLibrary lib;
    ASSERT_EQ(lib.Check(path, kUnzDllSha256), archive::LibraryCheck::Ok);
    // between the check and the load nobody can write, replace, rename or delete it
    HANDLE w = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                                            FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(w, INVALID_HANDLE_VALUE);
    if (w != INVALID_HANDLE_VALUE) CloseHandle(w);
    WriteFile(folder + "other.dll", ReadFile(ProgramDir() + "impostor.dll"));
    EXPECT_FALSE(MoveFileExA((folder + "other.dll").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(MoveFileA(path.c_str(), (folder + "moved.dll").c_str()));
    EXPECT_FALSE(DeleteFileA(path.c_str()));
    HMODULE h = lib.Load();
    ASSERT_NE(h, nullptr);
    EXPECT_NE(GetProcAddress(h, "UnzExtractAll"), nullptr);
    EXPECT_FALSE(Exists(folder + "UnzDll.dll.loaded"));
    FreeLibrary(h);
}
