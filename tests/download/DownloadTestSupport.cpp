/*
 * Helpers for the download tests on Wine: the signed test files' folder, Windows and unix path
 * conversion, and a Python HTTP server started as a separate unix process. TestServer learns its
 * port from port.txt, serves files placed in its document root with Put or PutFile, and is read
 * back through its requests.log and events.log, one JSON object per line. The remaining functions
 * build information files, add a root certificate to the ROOT store, inspect files, and run window
 * messages until a condition holds, which the frame tests need because the download reports back
 * through messages.
 */
#include "DownloadTestSupport.h"

#include <wincrypt.h>
#include <wininet.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace dltest {

namespace {

// Puts a unix path on drive Z: with backslashes, e.g. "/a/b" becomes "Z:\a\b".
std::string WinFromUnix(const std::string& unix) {
    std::string s = "Z:" + unix;
    for (char& c : s)
        if (c == '/')
            c = '\\';
    return s;
}

// GET of a local address, for the server's /quit and /release (a short,
// direct request). true when the server answered.
bool QuickGet(const std::string& url) {
    // A direct session with no proxy, so the request goes straight to the local server.
    HINTERNET s = InternetOpenA("dltest", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!s)
        return false;
    // Two seconds for both connect and receive, so a server that does not answer cannot hold up a
    // test or the destructor for long.
    DWORD ms = 2000;
    InternetSetOptionA(s, INTERNET_OPTION_CONNECT_TIMEOUT, &ms, sizeof ms);
    InternetSetOptionA(s, INTERNET_OPTION_RECEIVE_TIMEOUT, &ms, sizeof ms);
    bool answered = false;
    // INTERNET_FLAG_RELOAD skips any cached copy. Any answer counts, whatever its status code.
    if (HINTERNET r = InternetOpenUrlA(s, url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0)) {
        answered = true;
        InternetCloseHandle(r);
    }
    InternetCloseHandle(s);
    return answered;
}

// Splits a log into its lines, dropping empty ones, so a trailing newline adds no entry.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream s(text);
    for (std::string line; std::getline(s, line);)
        if (!line.empty())
            out.push_back(line);
    return out;
}

} // namespace

// Both paths come from macros defined at build time. SignedDir ends in a backslash so callers
// append a bare file name.
std::string ServerScript() { return DL_SERVER_SCRIPT; }
std::string SignedDir() { return WinFromUnix(DL_SIGNED_DIR) + "\\"; }

// Looked up at run time, so the result is empty on a platform without this Wine export. The
// widening copies each char as it is, so only ASCII paths convert as expected.
std::string UnixPath(const std::string& winPath) {
    using Fn = char*(CDECL*)(const WCHAR*);
    auto fn = reinterpret_cast<Fn>(GetProcAddress(GetModuleHandleA("kernel32.dll"),
                                                  "wine_get_unix_file_name"));
    if (!fn)
        return std::string();
    std::wstring w(winPath.begin(), winPath.end());
    char* p = fn(w.c_str());
    if (!p)
        return std::string();
    std::string out(p);
    // The returned buffer belongs to the caller and is freed from the process heap.
    HeapFree(GetProcessHeap(), 0, p);
    return out;
}

TestServer::TestServer(const std::string& docroot) : docroot_(docroot) {
    if (!MakeDirs(docroot_)) {
        error_ = "cannot make " + docroot_;
        return;
    }
    std::string portFile = docroot_ + "port.txt";
    // An old port.txt from a previous server would otherwise be read as this server's port.
    DeleteFileA(portFile.c_str());
    std::string unixRoot = UnixPath(docroot_);
    std::string unixPort = UnixPath(portFile);
    if (unixRoot.empty() || unixPort.empty()) {
        error_ = "no unix path for " + docroot_;
        return;
    }
    // The server script gets unix paths for its document root and for the port file it writes.
    std::string cmd = "Z:\\usr\\bin\\python3 \"" + ServerScript() + "\" \"" + unixRoot + "\" \"" +
                      unixPort + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        error_ = "cannot start " + cmd + ": " + std::to_string(GetLastError());
        return;
    }
    // a unix program gives no handles to wait on
    if (pi.hThread)
        CloseHandle(pi.hThread);
    if (pi.hProcess)
        CloseHandle(pi.hProcess);
    // Polls the port file every 20 ms for up to 15 s. The first non-empty text is taken as the
    // port, and a port of 0 leaves the error set.
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 15000) {
        std::string text = ReadFileText(portFile);
        if (!text.empty()) {
            port_ = std::atoi(text.c_str());
            break;
        }
        Sleep(20);
    }
    if (!port_)
        error_ = "the test server gave no port within 15 s: " + cmd;
}

TestServer::~TestServer() {
    // /quit is sent only when a port is known, since without one there is no server to reach.
    if (port_)
        QuickGet(Url("/quit"));
}

std::string TestServer::Url(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
}

bool TestServer::Put(const std::string& name, const std::string& content) const {
    std::string path = docroot_ + name;
    // Names may use '/', which becomes '\' so the parent folder can be found and created before
    // the write.
    for (char& c : path)
        if (c == '/')
            c = '\\';
    MakeDirs(path.substr(0, path.rfind('\\') + 1));
    // Binary with truncation, so the served bytes match the content exactly, CRLF included, and
    // replace any earlier file of that name.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << content;
    return f.good();
}

bool TestServer::PutFile(const std::string& name, const std::string& sourcePath) const {
    std::ifstream in(sourcePath, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    return Put(name, s.str());
}

std::vector<std::string> TestServer::Requests() const {
    return Lines(ReadFileText(docroot_ + "requests.log"));
}

int TestServer::CountRequests(const std::string& prefix) const {
    int n = 0;
    // Matches the prefix anywhere in the line, so "/pack.exe" also counts "/pack.exe?status=404".
    std::string key = "\"path\": \"" + prefix;
    for (const auto& r : Requests())
        if (r.find(key) != std::string::npos)
            ++n;
    return n;
}

bool TestServer::Release() const { return QuickGet(Url("/release")); }

int TestServer::CountEvents(const std::string& event, const std::string& prefix) const {
    int n = 0;
    // Unlike CountRequests, the event name must open the line, e.g. {"silent": "/pack.exe...".
    std::string key = "{\"" + event + "\": \"" + prefix;
    for (const auto& e : Lines(ReadFileText(docroot_ + "events.log")))
        if (e.compare(0, key.size(), key) == 0)
            ++n;
    return n;
}

std::string InfoFile(const char* url, const char* server, const char* name, const char* exe,
                     const char* size) {
    // Each key given as null is left out, which the failure cases use to drop one key at a time.
    // Lines end in CRLF under a [file] section.
    std::string s = "[file]\r\n";
    if (url) s += std::string("url=") + url + "\r\n";
    if (server) s += std::string("server=") + server + "\r\n";
    if (name) s += std::string("name=") + name + "\r\n";
    if (exe) s += std::string("exe=") + exe + "\r\n";
    if (size) s += std::string("size=") + size + "\r\n";
    return s;
}

bool AddTestRoot(const std::string& derPath, std::string* error) {
    std::ifstream in(derPath, std::ios::binary);
    std::string der((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (der.empty()) {
        if (error) *error = "no certificate in " + derPath;
        return false;
    }
    // through GetProcAddress: crypt32's import library would clash with the
    // program's own delay-loaded slots
    HMODULE crypt = LoadLibraryA("crypt32.dll");
    using OpenFn = HCERTSTORE(WINAPI*)(HCRYPTPROV_LEGACY, LPCSTR);
    using AddFn = BOOL(WINAPI*)(HCERTSTORE, DWORD, const BYTE*, DWORD, DWORD, PCCERT_CONTEXT*);
    using CloseFn = BOOL(WINAPI*)(HCERTSTORE, DWORD);
    auto open = reinterpret_cast<OpenFn>(GetProcAddress(crypt, "CertOpenSystemStoreA"));
    auto add = reinterpret_cast<AddFn>(GetProcAddress(crypt, "CertAddEncodedCertificateToStore"));
    auto close = reinterpret_cast<CloseFn>(GetProcAddress(crypt, "CertCloseStore"));
    if (!open || !add || !close) {
        if (error) *error = "crypt32 functions missing";
        return false;
    }
    // The ROOT system store. CERT_STORE_ADD_REPLACE_EXISTING lets every test's SetUp add the same
    // root again without failing.
    HCERTSTORE store = open(0, "ROOT");
    if (!store) {
        if (error) *error = "cannot open ROOT: " + std::to_string(GetLastError());
        return false;
    }
    BOOL ok = add(store, X509_ASN_ENCODING, (const BYTE*)der.data(), (DWORD)der.size(),
                  CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    if (!ok && error)
        *error = "cannot add the root: " + std::to_string(GetLastError());
    close(store, 0);
    return ok != FALSE;
}

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::string();
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

long long FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &d))
        return -1;
    // Joins the two 32-bit halves into one size. -1 means the file could not be queried.
    return ((long long)d.nFileSizeHigh << 32) | d.nFileSizeLow;
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MakeDirs(const std::string& dir) {
    std::string d = dir;
    // Trailing backslashes go first, so "C:\a\" and "C:\a" are treated alike and the recursion
    // ends at a drive root, which exists.
    while (!d.empty() && d.back() == '\\')
        d.pop_back();
    if (d.empty() || Exists(d))
        return true;
    size_t p = d.rfind('\\');
    if (p != std::string::npos && !MakeDirs(d.substr(0, p)))
        return false;
    // A folder made meanwhile by someone else still counts as success.
    return CreateDirectoryA(d.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

std::vector<std::string> Files(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> out;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + pattern).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return out;
    do
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            out.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    FindClose(h);
    return out;
}

bool PumpUntil(const std::function<bool()>& cond, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG m;
        // Drains every queued message before testing, so work posted by the download worker is
        // handled first. The condition is tested at least once, even with a zero timeout.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        if (cond())
            return true;
        if (GetTickCount() - start >= timeoutMs)
            return false;
        // Sleeps up to 10 ms or until new input arrives, then loops.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void PumpFor(DWORD ms) {
    // Runs messages for the whole time, since the condition never holds.
    PumpUntil([] { return false; }, ms);
}

} // namespace dltest
