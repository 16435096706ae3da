// ilbtool.exe with file names that the ANSI code page cannot hold: it takes
// its arguments and opens its files by their full wide names, and every
// error ends with a message and exit code 1, never an abort.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// The first call only measures the length in wide characters, and the second fills the string.
// Because the length is passed explicitly, no terminator is counted. Empty or unconvertible input
// gives n == 0 and an empty string.
std::wstring Wide(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &w[0], n);
    return w;
}

// the Linux path of the build as Wine's drive Z:
std::wstring WinePath(const char* unixPath) {
    // For example, "/home/b/ilbtool.exe" becomes "Z:\home\b\ilbtool.exe".
    std::wstring p = L"Z:" + Wide(unixPath);
    for (auto& c : p)
        if (c == L'/') c = L'\\';
    return p;
}

void WriteFileW(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS truncates an existing file. The ASSERT only returns from this helper, and the
    // number of bytes written is not checked.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(h);
}

std::string ReadFileW(const std::wstring& path) {
    std::string data;
    // Read and write sharing lets this open files another handle still has open. A missing file
    // gives the empty string, which the tests see as no output.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return data;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) data.append(buf, got);
    CloseHandle(h);
    return data;
}

bool ExistsW(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

struct ToolRun {
    // 999 stays when the process could not be started; 998 is the exit code forced on a timeout.
    DWORD code = 999;
    std::string out, err;  // UTF-8 as written to the files
};

class IlbTool : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        // letters of three scripts and a snowman: none of them all in one ANSI code page
        static int count = 0;
        dir = std::wstring(tmp) + Wide("ilbtool Grüße 日本 ☃ ") +
              std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++count) + L"\\";
        // This fails if the folder already exists, which stops the test before it can touch
        // another run's files.
        ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
        // This is the source file that the manifests below name.
        WriteFileW(dir + Wide("Grüße 日本.txt"), "the file to install\n");
    }
    void TearDown() override {
        WIN32_FIND_DATAW fd;
        // Only files directly in dir are deleted; "." and ".." simply fail. RemoveDirectoryW then
        // succeeds only when the folder is empty.
        HANDLE h = FindFirstFileW((dir + L"*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do
                DeleteFileW((dir + fd.cFileName).c_str());
            while (FindNextFileW(h, &fd));
            FindClose(h);
        }
        RemoveDirectoryW(dir.c_str());
    }

    // runs ilbtool.exe with the arguments (each one quoted), output into files
    ToolRun Run(const std::vector<std::wstring>& args) {
        ToolRun r;
        // Each argument is wrapped in quotes, so names with spaces reach the tool as a single
        // argument.
        std::wstring cmd = L"\"" + WinePath(ILBTOOL_EXE) + L"\"";
        for (const auto& a : args) cmd += L" \"" + a + L"\"";
        // The handles must be inheritable for the child to use them as its standard output and
        // error.
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        // files of their own for every run (a helper process of the system
        // may hold an inherited handle a little longer)
        std::wstring n = std::to_wstring(++runs);
        std::wstring outPath = dir + L"stdout" + n + L".txt", errPath = dir + L"stderr" + n + L".txt";
        const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, share, &sa, CREATE_ALWAYS, 0, nullptr);
        HANDLE err = CreateFileW(errPath.c_str(), GENERIC_WRITE, share, &sa, CREATE_ALWAYS, 0, nullptr);
        EXPECT_NE(out, INVALID_HANDLE_VALUE);
        EXPECT_NE(err, INVALID_HANDLE_VALUE);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = out;
        si.hStdError = err;
        PROCESS_INFORMATION pi{};
        // Inheriting handles (TRUE) is needed for STARTF_USESTDHANDLES to take effect. cmd is
        // passed as a writable buffer because CreateProcessW may modify it.
        BOOL started = CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                      &si, &pi);
        // The parent's copies are closed right away; only the child's inherited handles keep the
        // files open.
        CloseHandle(out);
        CloseHandle(err);
        EXPECT_TRUE(started) << GetLastError();
        if (!started) return r;
        // The wait is at most 60 seconds.
        if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0)
            GetExitCodeProcess(pi.hProcess, &r.code);
        else
            TerminateProcess(pi.hProcess, 998);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        // The files are read only after the process has ended, so the output is complete.
        r.out = ReadFileW(outPath);
        r.err = ReadFileW(errPath);
        return r;
    }

    std::wstring dir;
    int runs = 0;
};

} // namespace

TEST_F(IlbTool, BuildsListsAndVerifiesUnderNamesOutsideTheAnsiCodePage) {
    std::wstring manifest = dir + Wide("Manifest ☃.txt");
    std::wstring archive = dir + Wide("Archiv 日本.ilb");
    // One entry line: the quoted wide source name, then the stored name. The listing below shows
    // the stored name "0001readme.txt" as "readme.txt".
    WriteFileW(manifest, "version 2.1.3\ndate 2026-12-13\n1 \"Grüße 日本.txt\" 0001readme.txt\n");

    ToolRun r = Run({L"build", manifest, archive});
    ASSERT_EQ(r.code, 0u) << r.err;
    EXPECT_NE(r.out.find("wrote "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Archiv 日本.ilb"), std::string::npos) << r.out;  // named as given
    ASSERT_TRUE(ExistsW(archive));

    r = Run({L"list", archive});
    EXPECT_EQ(r.code, 0u) << r.out << r.err;
    EXPECT_NE(r.out.find("0001readme.txt -> readme.txt"), std::string::npos) << r.out << r.err;
    r = Run({L"verify", archive});
    EXPECT_EQ(r.code, 0u) << r.out;
    EXPECT_NE(r.out.find("OK: all 1 entries"), std::string::npos) << r.out;
}

TEST_F(IlbTool, EveryErrorEndsWithAMessage) {
    struct Case {
        const char* what;
        std::string manifest;  // bytes of the manifest
        const char* message;   // part of the message on stderr
    };
    const std::string head = "version 2.1.3\ndate 2026-12-13\n";
    const Case cases[] = {
        {"missing source with a wide name", head + "1 \"fehlt ☃.txt\" 0001a.txt\n",
         "fehlt ☃.txt does not exist"},
        {"manifest not in UTF-8", head + "1 Gr\xFC\xDF" "e.txt 0001a.txt\n", "cannot be used"},
        {"device name", head + "1 \"Grüße 日本.txt\" 0001NUL.txt\n", "cannot be installed"},
        {"setup's own file", head + "1 \"Grüße 日本.txt\" 0001setup.exe\n", "cannot be installed"},
    };
    std::wstring manifest = dir + Wide("Manifest ☃.txt");
    std::wstring archive = dir + Wide("Archiv 日本.ilb");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileW(manifest, c.manifest);
        ToolRun r = Run({L"build", manifest, archive});
        EXPECT_EQ(r.code, 1u) << r.err;  // an abort would end with 3 or an exception code
        // rfind with position 0 checks that stderr starts with the prefix.
        EXPECT_EQ(r.err.rfind("ilbtool: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // A failed build leaves no archive behind.
        EXPECT_FALSE(ExistsW(archive));
    }
    // verify reports on stdout, marked "FAILED: ", while build errors go to stderr.
    ToolRun r = Run({L"verify", dir + Wide("fehlt 日本.ilb")});
    EXPECT_EQ(r.code, 1u);
    EXPECT_NE(r.out.find("FAILED: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("fehlt 日本.ilb: no archive file"), std::string::npos) << r.out;
    r = Run({L"build", dir + Wide("kein Manifest ☃.txt"), archive});
    EXPECT_EQ(r.code, 1u);
    EXPECT_NE(r.err.find("cannot read manifest"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("kein Manifest ☃.txt"), std::string::npos) << r.err;
}
