// TDownload: the frame of the optional codec-pack download, shown on Pg4.
//
// Two stages: first the information file from InfoUrl (stored as Folder +
// "download.tmp"), which names the installer; then the installer itself
// (stored as Folder + its "exe" name). When the installer has arrived whole,
// with exactly the announced size and the maker's valid Authenticode
// signature (download/Authenticode.h), the frame starts it with Folder as
// working directory and waits until it ends. The installer arrives under a
// new name of this run's own ("dl*.tmp" beside the "exe" name) and is
// checked, started and waited for under that name while it is held open,
// readable only, so that the file checked is the file started: nobody can
// write, delete or rename it between the check and the start. Once it has
// ended it takes the "exe" name, unless a file of that name is there (a
// file this run did not make is never replaced or deleted; this run's copy
// then goes).
// The wizard creates the frame on Pg4Panel, sets Title and calls SetSource;
// leaving Pg4 destroys it, which stops the transfer and deletes
// "download.tmp". The wizard receives no result from the frame.
//
// The information file (an INI text, read with the system's private-profile
// rules: names match regardless of case, one key=value per line):
//
//   [file]
//   url=<address of the installer>          required
//   server=<host name shown after "host: ">  required
//   name=<display name shown in Info3>       required
//   exe=<file name of the installer>         required; a plain name ending in
//                                             ".exe", not one of the setup's
//                                             own files (download/PackName.h)
//   size=<exact size in bytes>               decimal, signed 32-bit; absent
//                                             or not a number reads as -1,
//                                             which no file matches
//
// Other sections and keys are ignored. The file may be at most
// kInfoFileMaxBytes long; the installer at most "size".
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "download/HttpClient.h"
#include "system/FileOps.h"
#include "ui/Controls.h"

namespace dl {

// The frame's states.
enum TDownloadState { dsIdle = 0, dsFetchingInfo = 1, dsFetchingPack = 2, dsComplete = 3 };

// Progress notices counted over the whole program (not per frame): Info2
// shows the kilobytes on every tenth.
extern int ProgressTicks;

// The texts of the frame, each defined once.
extern const char* const kDownloadFailed;    // "Download failed."
extern const char* const kInfoFileName;      // "download.tmp"
extern const char* const kAgentName;         // "QPT2Setup"
extern const char* const kRefererName;       // "QPT2setup"

constexpr long long kInfoFileMaxBytes = 64 * 1024;

class TDownload {
public:
    // Creates the frame (364 x 146, white, Tahoma 11) with its controls; no
    // window until SetParent puts it on a parent that has one.
    explicit TDownload(ui::TControl* owner);
    ~TDownload();
    TDownload(const TDownload&) = delete;
    TDownload& operator=(const TDownload&) = delete;

    // Puts the frame on parent, filling it (client alignment); Title, Title2,
    // Info2, Info3 and P stretch with its width.
    void SetParent(ui::TControl* parent);

    // The target folder (with a trailing backslash) and the address of the
    // information file; the frame becomes idle.
    void SetSource(const std::string& folder, const std::string& infoUrl);

    void ResetView();
    void BtnClick(void* Sender);
    void HttpProgress(long long total, long long received);
    void HttpDoneFile();
    void HttpError(const std::string& message);
    // The frame window's procedure: the usual handling, the client's notices,
    // then a finished download if one is waiting.
    LRESULT FrameWindowProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
    void ProcessFinishedFile();
    void RunPackInstaller();

    // The modal error box (MessageBoxA by default, owned by the frame's top
    // window); the wizard hands in its own.
    std::function<int(HWND owner, const std::string& text, const std::string& caption,
                      UINT flags)>
        ShowBox;

    // ---- fields
    int32_t State = dsIdle;
    std::string InfoUrl, PackUrl, Server, Folder, PackFile;
    int32_t PackSize = -1;
    bool FileDone = false;

    // the file the installer is checked and started as: the body under the
    // new name this run gave it
    std::string RunFile;
    // Called between the check of the installer and its start, with the
    // checked file (tests try to swap it there).
    std::function<void(const std::string& checkedFile)> PackChecked;

    // ---- controls (owned by the frame)
    ui::TPanel* Frame = nullptr;          // the frame's own window
    ui::TLabel *Title = nullptr, *Title2 = nullptr;
    ui::TProgressFill* P = nullptr;
    ui::TLabel *T2 = nullptr, *Info2 = nullptr, *T3 = nullptr, *Info3 = nullptr;
    ui::TButton* Btn = nullptr;
    dl::THttpClient Http;

    ui::TControl* Owner = nullptr;

private:
    void Install();      // binds FrameWindowProc to the frame's window once it exists
    void Stretch();      // the right-anchored controls follow the frame's width
    HWND BoxOwner() const;
    std::unique_ptr<ui::TControl> owned_[9];
    sys::TOpenedEntry held_;   // the checked installer, from its check to its start
    bool installed_ = false;
};

} // namespace dl
