// Shared pieces of the download tests (in-process and end-to-end): the HTTP
// server of the tests, the test root in the prefix's root store, files.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace dltest {

// The server script and the signed test installers (Linux paths, set by CMake).
std::string ServerScript();
std::string SignedDir();   // Windows path of the folder made by make_signed.sh

// The unix path of a Windows path (Wine's wine_get_unix_file_name).
std::string UnixPath(const std::string& winPath);

// tests/download/http_server.py on 127.0.0.1, serving the Windows folder
// docroot (made here, with a trailing backslash). Started with CreateProcess of
// Z:\usr\bin\python3; ended by GET /quit when this object goes (and on its own
// after a minute without requests).
class TestServer {
public:
    explicit TestServer(const std::string& docroot);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool Ready() const { return port_ != 0; }
    const std::string& Error() const { return error_; }
    int Port() const { return port_; }
    const std::string& Docroot() const { return docroot_; }
    // "http://127.0.0.1:PORT" + pathAndQuery
    std::string Url(const std::string& pathAndQuery) const;
    // Writes docroot\name (folders made as needed).
    bool Put(const std::string& name, const std::string& content) const;
    bool PutFile(const std::string& name, const std::string& sourcePath) const;
    // The request log: one JSON line per request, in order.
    std::vector<std::string> Requests() const;
    // How many requests had a path starting with prefix.
    int CountRequests(const std::string& prefix) const;
    // Ends the silence of every stalled answer so far (GET /release): each
    // sends the rest of its file. false when the server did not answer.
    bool Release() const;
    // How many stalled answers whose path starts with prefix have gone
    // silent (event "silent"), or seen their client close the connection
    // (event "left").
    int CountEvents(const std::string& event, const std::string& prefix) const;

private:
    std::string docroot_, error_;
    int port_ = 0;
};

// The information file with the given values; a null value leaves its line out.
std::string InfoFile(const char* url, const char* server, const char* name, const char* exe,
                     const char* size);

// Adds the certificate (DER file) to the prefix's trusted root store.
bool AddTestRoot(const std::string& derPath, std::string* error);

std::string ReadFileText(const std::string& path);
long long FileSize(const std::string& path);   // -1 when missing
bool Exists(const std::string& path);
bool MakeDirs(const std::string& dir);
// Names of the files in folder matching the pattern (e.g. "dl*.tmp").
std::vector<std::string> Files(const std::string& folder, const std::string& pattern);

// Runs this thread's messages until cond holds or timeoutMs have passed.
bool PumpUntil(const std::function<bool()>& cond, DWORD timeoutMs);
// Runs this thread's messages for ms milliseconds.
void PumpFor(DWORD ms);

} // namespace dltest
