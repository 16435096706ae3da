/*
 * Downloads one http or https address with WinINet on a worker thread and reports to a window
 * through posted messages. THttpClient::Start copies its public settings into a TTransfer that the
 * client and the worker share, tagged with a fresh serial carried in each message's wParam. The
 * worker writes the body to a temporary file beside the target, then renames it over the target,
 * or keeps it for TakeBody when KeepBody is set. The window procedure must pass the three notices
 * to HandleNotice, which drops those of stopped or replaced transfers and calls OnProgress,
 * OnDoneFile or OnError. Stop sets the cancel flag under the transfer's lock, and nothing more is
 * posted after that.
 */
#include "download/HttpClient.h"

#include <wininet.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace dl {

const char* const kHttpErrBadAddress = "Not an http address: ";
const char* const kHttpErrStatus = "The server answered ";
const char* const kHttpErrStalled = "The server stopped sending.";
const char* const kHttpErrEndedEarly = "The connection ended before the whole file arrived.";
// the words of the frame's own checks: to the user a file of the wrong size
// is one and the same failure
const char* const kHttpErrTooLarge = "Download failed.";
const char* const kHttpErrWrite = "Cannot write ";
const char* const kHttpErrTransfer = "Download error ";

namespace {

// The size of each read and of the buffer that Receive reuses.
constexpr DWORD kBlockSize = 16 * 1024;
// This timeout is set on both the session and the connection, while the client's stall time
// governs sends and receives.
constexpr DWORD kConnectTimeoutMs = 20000;

// One WinINet handle, closed when it goes.
struct TInetHandle {
    HINTERNET h = nullptr;
    explicit TInetHandle(HINTERNET x = nullptr) : h(x) {}
    ~TInetHandle() {
        if (h)
            InternetCloseHandle(h);
    }
    // Copying is deleted so that each handle is closed exactly once.
    TInetHandle(const TInetHandle&) = delete;
    TInetHandle& operator=(const TInetHandle&) = delete;
};

// Builds "Download error <code>" and appends the system's text for the code, searching
// wininet.dll's messages as well as the system's. Trailing line breaks and spaces are cut, and
// when no text is found only the number remains.
std::string WinInetText(DWORD code) {
    std::string text = kHttpErrTransfer + std::to_string(code);
    char buf[512];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             GetModuleHandleA("wininet.dll"), code, 0, buf, sizeof buf, nullptr);
    while (n > 0 && (buf[n - 1] == '\r' || buf[n - 1] == '\n' || buf[n - 1] == ' '))
        --n;
    if (n > 0)
        text += ": " + std::string(buf, n);
    return text;
}

// Both the WinINet timeout and the socket timeout are shown to the user as a stalled server.
bool IsTimeout(DWORD code) { return code == ERROR_INTERNET_TIMEOUT || code == WSAETIMEDOUT; }

std::string Folder(const std::string& path) {
    size_t p = path.find_last_of("\\/");
    return p == std::string::npos ? std::string(".\\") : path.substr(0, p + 1);
}

} // namespace

// What the client and one worker share. The worker owns its WinINet handles
// and its file; the client only reads the counters and sets `cancelled`.
struct TTransfer {
    // the request, fixed at the start
    unsigned serial = 0;
    HWND window = nullptr;
    std::string url, fileName, agent, referer;
    long long maxBytes = -1;
    DWORD stallMs = 30000;
    bool keepBody = false;

    std::atomic<long long> total{0};      // announced size, 0 when none
    std::atomic<long long> received{0};
    // The worker sets this when it posts a progress notice, and HandleNotice clears it, so at most
    // one progress message waits in the queue however fast blocks arrive.
    std::atomic<bool> progressQueued{false};

    std::mutex lock;               // guards the fields below
    bool cancelled = false;        // Stop was called: post nothing, keep nothing
    bool ended = false;            // the final notice has been handled
    std::string tempPath;          // the body while it arrives
    std::string bodyPath;          // keepBody: the whole body, until the client takes it
    std::string error;             // text of the error notice

    // Posts a notice unless the transfer was stopped.
    void Post(UINT msg) {
        // The lock is held across PostMessageA, so once Stop has set cancelled, no later notice of
        // this transfer can be posted.
        std::lock_guard<std::mutex> g(lock);
        if (!cancelled)
            PostMessageA(window, msg, serial, 0);
    }
    // The text is stored before the notice is posted, so HandleNotice finds it when the error
    // message arrives.
    void Fail(const std::string& text) {
        {
            std::lock_guard<std::mutex> g(lock);
            error = text;
        }
        Post(WM_HTTP_ERROR);
    }
    bool Cancelled() {
        std::lock_guard<std::mutex> g(lock);
        return cancelled;
    }

    void Run();
    // Reads the body into the temporary file; empty text when it is whole.
    std::string Receive(HINTERNET request, HANDLE file);
};

namespace {

DWORD WINAPI Worker(void* param) {
    // the worker keeps its state alive however long it runs
    std::shared_ptr<TTransfer> t(std::move(*static_cast<std::shared_ptr<TTransfer>*>(param)));
    delete static_cast<std::shared_ptr<TTransfer>*>(param);
    t->Run();
    return 0;
}

} // namespace

void TTransfer::Run() {
    // the parts of the address
    char host[256] = "", path[2048] = "", extra[2048] = "";
    URL_COMPONENTSA parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof host;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = sizeof path;
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = sizeof extra;
    // A failed split, a missing host or any scheme other than http and https fails before a
    // connection is attempted.
    if (!InternetCrackUrlA(url.c_str(), (DWORD)url.size(), 0, &parts) || !host[0] ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
        Fail(kHttpErrBadAddress + url);
        return;
    }
    // An empty path becomes "/", and the extra part that follows the path in the address is sent
    // along with it.
    std::string object = std::string(path[0] ? path : "/") + extra;

    TInetHandle session(InternetOpenA(agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr,
                                      nullptr, 0));
    if (!session.h) {
        Fail(WinInetText(GetLastError()));
        return;
    }
    DWORD connectMs = kConnectTimeoutMs;
    InternetSetOptionA(session.h, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof connectMs);
    TInetHandle connection(InternetConnectA(session.h, host, parts.nPort, nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection.h) {
        Fail(WinInetText(GetLastError()));
        return;
    }
    // a silent server wakes the read only through a timeout set here, on the
    // connection (set on the session it is ignored)
    DWORD stall = stallMs;
    InternetSetOptionA(connection.h, INTERNET_OPTION_RECEIVE_TIMEOUT, &stall, sizeof stall);
    InternetSetOptionA(connection.h, INTERNET_OPTION_SEND_TIMEOUT, &stall, sizeof stall);
    InternetSetOptionA(connection.h, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs,
                       sizeof connectMs);

    const char* accept[] = {"*/*", nullptr};
    // The request bypasses the cache and does not fill it, shows no dialogs and sends no cookies.
    // HTTPS adds the secure flag.
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                  INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES |
                  (parts.nScheme == INTERNET_SCHEME_HTTPS ? INTERNET_FLAG_SECURE : 0);
    TInetHandle request(HttpOpenRequestA(connection.h, "GET", object.c_str(), "HTTP/1.0",
                                         referer.empty() ? nullptr : referer.c_str(), accept,
                                         flags, 0));
    if (!request.h) {
        Fail(WinInetText(GetLastError()));
        return;
    }
    // Cancellation is checked between the blocking steps. Returning here posts nothing, as a
    // stopped transfer requires.
    if (Cancelled())
        return;
    if (!HttpSendRequestA(request.h, nullptr, 0, nullptr, 0)) {
        DWORD e = GetLastError();
        Fail(IsTimeout(e) ? kHttpErrStalled : WinInetText(e));
        return;
    }
    if (Cancelled())
        return;

    // If the status query fails, status stays 0 and the transfer fails with "The server answered
    // 0.". Any status other than 200 fails.
    DWORD status = 0, size = sizeof status;
    HttpQueryInfoA(request.h, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                   nullptr);
    if (status != HTTP_STATUS_OK) {
        char reason[128] = "";
        // One byte is held back so that the reason text stays terminated.
        DWORD n = sizeof reason - 1;
        if (!HttpQueryInfoA(request.h, HTTP_QUERY_STATUS_TEXT, reason, &n, nullptr))
            reason[0] = 0;
        std::string text = kHttpErrStatus + std::to_string(status);
        if (reason[0])
            text += std::string(" ") + reason;
        Fail(text + ".");
        return;
    }
    DWORD length = 0;
    size = sizeof length;
    long long announced = -1;
    // Content-Length is read as a 32-bit number. Without the header, announced stays -1, and
    // neither the early size check nor the completeness check applies.
    if (HttpQueryInfoA(request.h, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length,
                       &size, nullptr))
        announced = length;
    if (announced >= 0 && maxBytes >= 0 && announced > maxBytes) {
        Fail(kHttpErrTooLarge);
        return;
    }
    // total stays 0 when the length is missing or zero, and OnProgress receives that 0.
    total = announced > 0 ? announced : 0;

    // the body goes into a temporary file beside the target
    char temp[MAX_PATH];
    std::string folder = Folder(fileName);
    // GetTempFileNameA with 0 as the unique number creates the file, which is why the file is
    // opened with TRUNCATE_EXISTING below.
    if (!GetTempFileNameA(folder.c_str(), "dl", 0, temp)) {
        Fail(kHttpErrWrite + fileName);
        return;
    }
    {
        std::lock_guard<std::mutex> g(lock);
        // The path is published under the lock so that Stop can delete the file if the worker does
        // not end in time.
        tempPath = temp;
    }
    std::string failure;
    {
        // The handle lives only in this block, so it is closed before the rename or delete below.
        // FILE_SHARE_DELETE lets Stop delete the file while it is still open.
        sys::TFileHandle file(CreateFileA(temp, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                          nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                          nullptr));
        if (!file)
            failure = kHttpErrWrite + fileName;
        else
            failure = Receive(request.h, file.get());
        // With an announced length, a short body fails; for example, 1000 bytes announced and 600
        // received.
        if (failure.empty() && announced >= 0 && received != announced)
            failure = kHttpErrEndedEarly;
    }
    // the body becomes the target only while the transfer still counts
    bool cancelledNow;
    {
        std::lock_guard<std::mutex> g(lock);
        cancelledNow = cancelled;
        // This is decided under the same lock Stop takes. A Stop that comes first causes the
        // temporary file to be deleted here, and a later one finds bodyPath set and deletes it.
        if (!cancelled && failure.empty() && keepBody)
            bodyPath = temp;   // stays as it is, under the name this run made
        else if (!cancelled && failure.empty() &&
                 !MoveFileExA(temp, fileName.c_str(), MOVEFILE_REPLACE_EXISTING))
            failure = kHttpErrWrite + fileName;
        if (!failure.empty() || cancelled)
            DeleteFileA(temp);
        tempPath.clear();
    }
    if (cancelledNow)
        return;
    if (!failure.empty())
        Fail(failure);
    else
        Post(WM_HTTP_DONE);
}

std::string TTransfer::Receive(HINTERNET request, HANDLE file) {
    std::vector<char> buf(kBlockSize);
    for (;;) {
        DWORD n = 0;
        // A failed read ends the transfer with its text, and a timeout reads as the stall message.
        if (!InternetReadFile(request, buf.data(), kBlockSize, &n)) {
            DWORD e = GetLastError();
            return IsTimeout(e) ? kHttpErrStalled : WinInetText(e);
        }
        // The returned text only makes Run delete the file. Run posts nothing once the transfer is
        // cancelled.
        if (Cancelled())
            return "cancelled";
        // A successful read of 0 bytes marks the end of the body.
        if (n == 0)
            return std::string();
        long long now = received + n;
        // The limit is checked before writing, so the file never grows past maxBytes. For example,
        // with maxBytes 1000, 900 bytes received and a 200-byte block, the transfer fails and none
        // of that block is written.
        if (maxBytes >= 0 && now > maxBytes)
            return kHttpErrTooLarge;
        DWORD written = 0;
        if (!WriteFile(file, buf.data(), n, &written, nullptr) || written != n)
            return kHttpErrWrite + fileName;
        received = now;
        if (!progressQueued.exchange(true))
            Post(WM_HTTP_PROGRESS);
    }
}

// ------------------------------------------------------------------ client

THttpClient::~THttpClient() {
    // Stop comes first so the worker no longer posts; then a kept body that was never taken is
    // deleted.
    Stop();
    DropBody();
}

// The caller now owns the kept file and must delete it, because the client forgets the path.
std::string THttpClient::TakeBody() {
    std::string body;
    body.swap(body_);
    return body;
}

void THttpClient::DropBody() {
    if (!body_.empty())
        DeleteFileA(body_.c_str());
    body_.clear();
}

void THttpClient::Start(HWND noticeWindow) {
    // Any earlier transfer is stopped, and its untaken body is deleted, before the new one starts.
    Stop();
    DropBody();
    auto t = std::make_shared<TTransfer>();
    // The serial separates this transfer's notices from those still queued for earlier transfers.
    t->serial = ++serial_;
    t->window = noticeWindow;
    t->url = Url;
    t->fileName = FileName;
    t->agent = Agent;
    t->referer = Referer;
    t->maxBytes = MaxBytes;
    t->stallMs = StallTimeoutMs;
    t->keepBody = KeepBody;
    lastReceived_ = 0;
    current_ = t;
    auto* param = new std::shared_ptr<TTransfer>(t);
    thread_.reset(CreateThread(nullptr, 0, Worker, param, 0, nullptr));
    // If no thread could be created, the error is posted through the new transfer, so it reaches
    // HandleNotice like any other failure.
    if (!thread_) {
        delete param;
        t->Fail(WinInetText(GetLastError()));
    }
}

void THttpClient::Stop() {
    if (!current_)
        return;
    // current_ is cleared first, so from here on Busy reports false and HandleNotice ignores this
    // transfer's notices.
    std::shared_ptr<TTransfer> t = std::move(current_);
    lastReceived_ = t->received;
    std::string temp, body;
    {
        std::lock_guard<std::mutex> g(t->lock);
        t->cancelled = true;
        temp = t->tempPath;
        body.swap(t->bodyPath);
    }
    if (!body.empty())
        DeleteFileA(body.c_str());   // whole, but its notice was not handled
    // If the worker does not end within kStopWaitMs, its temporary file is deleted now. Because
    // the file was opened with FILE_SHARE_DELETE, it disappears once the worker closes its handle.
    if (thread_ && WaitForSingleObject(thread_.get(), kStopWaitMs) != WAIT_OBJECT_0 &&
        !temp.empty())
        DeleteFileA(temp.c_str());   // gone with the worker's last handle
    // Closing the thread handle does not end the worker, which runs on with its own reference to
    // the transfer.
    thread_.reset();
}

bool THttpClient::Busy() const {
    // Busy lasts until the final notice has been handled, not merely until the worker returns.
    if (!current_)
        return false;
    std::lock_guard<std::mutex> g(current_->lock);
    return !current_->ended;
}

long long THttpClient::BytesReceived() const {
    // During a transfer this is the live count; otherwise it is the count saved by Stop or by the
    // last final notice.
    return current_ ? current_->received.load() : lastReceived_;
}

bool THttpClient::HandleNotice(UINT msg, WPARAM wParam, LPARAM) {
    // Every one of the three notices, stale ones included, returns true, so the window procedure
    // treats them as consumed.
    if (msg != WM_HTTP_PROGRESS && msg != WM_HTTP_DONE && msg != WM_HTTP_ERROR)
        return false;
    std::shared_ptr<TTransfer> t = current_;
    if (!t || t->serial != (unsigned)wParam)
        return true;   // left over from a stopped or replaced transfer
    if (msg == WM_HTTP_PROGRESS) {
        // The flag is cleared before the callback so the worker may queue the next progress
        // notice.
        t->progressQueued = false;
        if (OnProgress)
            OnProgress(t->total, t->received);
        return true;
    }
    std::string error;
    {
        std::lock_guard<std::mutex> g(t->lock);
        // Only the first final notice counts, and setting ended also ends Busy.
        if (t->ended)
            return true;
        t->ended = true;
        error = t->error;
        if (msg == WM_HTTP_DONE)
            body_.swap(t->bodyPath);
    }
    // The callbacks run after the lock is released, with t held locally, so they may call Start or
    // Stop, which take this lock and may replace current_.
    lastReceived_ = t->received;
    if (msg == WM_HTTP_DONE) {
        if (OnDoneFile)
            OnDoneFile();
    } else if (OnError) {
        OnError(error);
    }
    return true;
}

} // namespace dl
