// The HTTP client of the download frame: fetches one address into one file
// on a worker thread of its own, through WinINet.
//
// The request: GET with HTTP/1.0, the system's proxy configuration
// (INTERNET_OPEN_TYPE_PRECONFIG), the agent name and referer given, caches
// bypassed (reload, no cache write, "Pragma: no-cache"), the port from the
// address (80 or 443 by default). Only status 200 counts. The body streams
// into a temporary file beside the target ("dl*.tmp") and is renamed into
// place once it is whole (or, with KeepBody, stays there for the caller); a body longer than MaxBytes, or one that ends
// before the announced length, is an error and leaves nothing behind.
//
// Notices reach the user-interface thread as the private window messages
// below, posted to the notice window handed to Start. That window's
// procedure passes them to HandleNotice, which calls OnProgress, OnDoneFile
// or OnError there. Each carries the serial number of its transfer in
// wParam: notices of a transfer that has been stopped or replaced are
// dropped, so a stopped transfer never completes.
//
// Stop: WinINet does not wake a read that waits on a silent server, and a
// receive timeout ends the connection for good (a read after it reports the
// end of the data). So the worker reads with a receive timeout of
// StallTimeoutMs (a server silent that long is an error), and Stop marks the
// transfer cancelled, waits at most kStopWaitMs for the worker and otherwise
// lets it go: it notices the mark when its read returns, closes its handles
// and removes its temporary file, posting nothing. The temporary file is
// opened for shared deletion and deleted by Stop at once, so it disappears
// with the worker's last handle even if the program ends first.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "system/UniqueHandle.h"

namespace dl {

// ---- private window messages (wParam: transfer serial, lParam: 0)
// Posted by the worker after a block of the body has been written. At most
// one waits in the queue at a time; it reports the counts of its delivery.
constexpr UINT WM_HTTP_PROGRESS = WM_APP + 0x310;
// Posted by the worker once the whole body is in place under FileName.
constexpr UINT WM_HTTP_DONE = WM_APP + 0x311;
// Posted by the worker when the transfer failed; the text goes to OnError.
constexpr UINT WM_HTTP_ERROR = WM_APP + 0x312;

// The error texts of the client, each defined once.
extern const char* const kHttpErrBadAddress;     // followed by the address
extern const char* const kHttpErrStatus;         // followed by status code and text
extern const char* const kHttpErrStalled;
extern const char* const kHttpErrEndedEarly;
extern const char* const kHttpErrTooLarge;
extern const char* const kHttpErrWrite;          // followed by the path
extern const char* const kHttpErrTransfer;       // followed by the WinINet error

// How long Stop waits for the worker before letting it end on its own.
constexpr DWORD kStopWaitMs = 250;

struct TTransfer;   // the state one worker shares with the client

class THttpClient {
public:
    THttpClient() = default;
    ~THttpClient();   // stops a running transfer
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    std::string Agent;        // User-Agent
    std::string Referer;
    std::string Url;          // http:// or https:// address
    std::string FileName;     // full path of the file the body becomes
    long long MaxBytes = -1;  // largest body accepted; -1: no limit
    DWORD StallTimeoutMs = 30000;   // longest silence of the server
    // The whole body stays in the temporary file this transfer created
    // (a new name beside FileName) instead of being renamed to FileName;
    // TakeBody hands it over once the completion notice is handled.
    bool KeepBody = false;

    // Called on the user-interface thread from HandleNotice. total is the
    // announced size (0 when none), received the bytes so far.
    std::function<void(long long total, long long received)> OnProgress;
    std::function<void()> OnDoneFile;
    std::function<void(const std::string& text)> OnError;

    // Starts fetching Url into FileName; first stops a transfer still
    // running. Notices go to noticeWindow.
    void Start(HWND noticeWindow);
    // Ends a running transfer; no notice of it follows. Returns within about
    // kStopWaitMs.
    void Stop();
    // A transfer has been started and has neither ended nor been stopped.
    bool Busy() const;
    // The bytes received by the last transfer.
    long long BytesReceived() const;
    // KeepBody: the path of the body of the last completed transfer, now
    // the caller's to use and delete; empty when there is none. A body not
    // taken is deleted by the next Start and by the destructor.
    std::string TakeBody();

    // For the notice window's procedure: handles one of the messages above
    // (true) or leaves the message alone (false).
    bool HandleNotice(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    std::shared_ptr<TTransfer> current_;
    sys::TKernelHandle thread_;
    unsigned serial_ = 0;
    long long lastReceived_ = 0;
    std::string body_;
    void DropBody();
};

} // namespace dl
