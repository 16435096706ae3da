#include "download/TDownload.h"

#include "system/KeptException.h"

#include <commctrl.h>

#include "download/Authenticode.h"
#include "download/PackName.h"
#include "product/SetupFiles.h"
#include "system/FileOps.h"
#include "system/Files.h"
#include "system/UniqueHandle.h"

namespace dl {

int ProgressTicks = 0;

const char* const kDownloadFailed = "Download failed.";
const char* const kAgentName = "QPT2Setup";
const char* const kRefererName = "QPT2setup";

namespace {

const char kCanceled[] = "Canceled";
const char kComplete[] = "Complete.";
const char kDownloadInfo[] = "Download info";
const char kHostPrefix[] = "host: ";
const char kBtnDownload[] = "Download";
const char kBtnCancel[] = "Cancel";
const char kErrorCaption[] = "Error";

// The information file's section and keys.
const char kInfoSection[] = "file";
const char kKeyUrl[] = "url";
const char kKeyServer[] = "server";
const char kKeyName[] = "name";
const char kKeyExe[] = "exe";
const char kKeySize[] = "size";

constexpr int kDesignWidth = 364;
constexpr int kDesignHeight = 146;
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

using ui::Kind;
// The frame and its controls as designed (left, top, width x height; labels
// without a width follow their text). Title, Title2, P, Info2 and Info3
// stretch with the frame's width (Stretch).
const ui::ControlDesc kFrameControls[] = {
    {Kind::Panel, "DownloadFrame", "", 0, 0, kDesignWidth, kDesignHeight, "",
     ui::lkAlignClient, 11, kWhite, nullptr},
    {Kind::Label, "Title", "DownloadFrame", 16, 8, 329, 17, "", ui::lkCentre, 13, kBlack, nullptr},
    {Kind::Label, "Title2", "DownloadFrame", 16, 28, 329, 17, "", ui::lkCentre, 13, kBlack,
     nullptr},
    {Kind::ProgressFill, "P", "DownloadFrame", 10, 48, 339, 20, "", 0, 0, ui::kDefaultColor,
     nullptr},
    {Kind::Label, "T2", "DownloadFrame", 16, 72, 0, 0, "Transfer:", ui::lkGrey, 0,
     ui::kDefaultColor, nullptr},
    {Kind::Label, "Info2", "DownloadFrame", 72, 72, 273, 13, "", ui::lkFixedSize, 0,
     ui::kDefaultColor, nullptr},
    {Kind::Label, "T3", "DownloadFrame", 41, 88, 0, 0, "File:", ui::lkGrey, 0, ui::kDefaultColor,
     nullptr},
    {Kind::Label, "Info3", "DownloadFrame", 72, 88, 273, 13, "", ui::lkFixedSize, 0,
     ui::kDefaultColor, nullptr},
    {Kind::Button, "Btn", "DownloadFrame", 144, 104, 113, 22, kBtnDownload, 0, 0,
     ui::kDefaultColor, nullptr},
};
static_assert(sizeof kFrameControls / sizeof kFrameControls[0] == 9, "one slot per control");

LRESULT CALLBACK FrameSubclass(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(h, FrameSubclass, 1);
        return DefSubclassProc(h, msg, wp, lp);
    }
    try {
        return reinterpret_cast<TDownload*>(data)->FrameWindowProc(h, msg, wp, lp);
    } catch (...) {
        // thrown again by the message loop, once DispatchMessage returned
        sys::KeepCurrentException();
        return DefSubclassProc(h, msg, wp, lp);
    }
}

std::string ReadInfo(const std::string& file, const char* key) {
    char buf[2048];
    DWORD n = GetPrivateProfileStringA(kInfoSection, key, "", buf, sizeof buf, file.c_str());
    return std::string(buf, n);
}

// "size": a decimal signed 32-bit number, else -1.
int32_t ReadSize(const std::string& file) {
    return dl::ParseInfoSize(ReadInfo(file, kKeySize));
}

} // namespace

TDownload::TDownload(ui::TControl* owner) : Owner(owner) {
    for (size_t i = 0; i < 9; ++i)
        owned_[i] = ui::MakeControl(kFrameControls[i]);
    Frame = static_cast<ui::TPanel*>(owned_[0].get());
    Title = static_cast<ui::TLabel*>(owned_[1].get());
    Title2 = static_cast<ui::TLabel*>(owned_[2].get());
    P = static_cast<ui::TProgressFill*>(owned_[3].get());
    T2 = static_cast<ui::TLabel*>(owned_[4].get());
    Info2 = static_cast<ui::TLabel*>(owned_[5].get());
    T3 = static_cast<ui::TLabel*>(owned_[6].get());
    Info3 = static_cast<ui::TLabel*>(owned_[7].get());
    Btn = static_cast<ui::TButton*>(owned_[8].get());
    for (size_t i = 1; i < 9; ++i)
        ui::InsertControl(Frame, owned_[i].get());
    Btn->OnClick = [this] { BtnClick(Btn); };

    Http.Referer = kRefererName;
    Http.OnProgress = [this](long long total, long long received) { HttpProgress(total, received); };
    Http.OnDoneFile = [this] { HttpDoneFile(); };
    Http.OnError = [this](const std::string& text) { HttpError(text); };
    ShowBox = [](HWND owner, const std::string& text, const std::string& caption, UINT flags) {
        return MessageBoxA(owner, text.c_str(), caption.c_str(), flags);
    };

    State = dsIdle;
    PackSize = -1;
    P->SetPosition(0);
    FileDone = false;
    ResetView();
}

TDownload::~TDownload() {
    Http.Stop();
    // never through a link planted under that name
    sys::DeleteFileNoFollow(Folder + product::kDownloadTemp);
    // the controls' windows go with the frame's window
    if (Frame)
        Frame->DestroyHandle();
    for (int i = 8; i >= 0; --i)
        owned_[i].reset();
}

void TDownload::SetParent(ui::TControl* parent) {
    if (!parent)
        return;
    ui::InsertControl(parent, Frame);
    Stretch();
    Install();
}

void TDownload::Stretch() {
    int delta = Frame->Width - kDesignWidth;
    for (ui::TControl* c : {static_cast<ui::TControl*>(Title), static_cast<ui::TControl*>(Title2),
                            static_cast<ui::TControl*>(P), static_cast<ui::TControl*>(Info2),
                            static_cast<ui::TControl*>(Info3)}) {
        for (size_t i = 0; i < 9; ++i)
            if (owned_[i].get() == c)
                c->Width = kFrameControls[i].width + delta;
        if (c->Handle())
            MoveWindow(c->Handle(), c->Left, c->Top, c->Width, c->Height, TRUE);
    }
}

void TDownload::Install() {
    if (installed_ || !Frame->Handle())
        return;
    installed_ = SetWindowSubclass(Frame->Handle(), FrameSubclass, 1, (DWORD_PTR)this) != FALSE;
}

HWND TDownload::BoxOwner() const {
    HWND h = Frame ? Frame->Handle() : nullptr;
    return h ? GetAncestor(h, GA_ROOT) : nullptr;
}

void TDownload::SetSource(const std::string& folder, const std::string& infoUrl) {
    InfoUrl = infoUrl;
    Folder = folder;
    State = dsIdle;
}

void TDownload::ResetView() {
    Info2->SetCaption("");
    Info3->SetCaption("");
    P->SetPosition(0);
    State = dsIdle;
    Btn->SetCaption(kBtnDownload);
    Http.Agent = kAgentName;
}

void TDownload::BtnClick(void*) {
    if (State != dsIdle) {
        Http.Stop();
        ResetView();
        Info2->SetCaption(kCanceled);
        return;
    }
    Btn->SetCaption(kBtnCancel);
    Info3->SetCaption(kDownloadInfo);
    Frame->Repaint();
    State = dsFetchingInfo;
    Http.Url = InfoUrl;
    Http.FileName = Folder + product::kDownloadTemp;
    Http.KeepBody = false;
    Http.MaxBytes = kInfoFileMaxBytes;
    Http.Start(Frame->Handle());
}

void TDownload::HttpProgress(long long total, long long received) {
    long long max = total / 1024, pos = received / 1024;
    if (pos > max)
        pos = max;
    P->SetMax((int)max);
    P->SetPosition((int)pos);
    if (++ProgressTicks >= 10) {
        Info2->SetCaption(std::to_string(P->Position()) + "/" + std::to_string(P->Max()) + " kB");
        ProgressTicks = 0;
    }
}

void TDownload::HttpDoneFile() { FileDone = true; }

void TDownload::HttpError(const std::string& message) {
    ShowBox(BoxOwner(), message, kErrorCaption, MB_OK | MB_ICONERROR);
    ResetView();
}

LRESULT TDownload::FrameWindowProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!Http.HandleNotice(msg, wParam, lParam))
        result = DefSubclassProc(h, msg, wParam, lParam);
    // the completion is acted on here, after its notice has returned
    if (FileDone)
        ProcessFinishedFile();
    return result;
}

void TDownload::ProcessFinishedFile() {
    FileDone = false;
    if (State == dsFetchingInfo) {
        Http.Stop();
        std::string info = Folder + product::kDownloadTemp;
        if (!sys::IsFile(info)) {
            HttpError(kDownloadFailed);
            return;
        }
        std::string url = ReadInfo(info, kKeyUrl);
        std::string server = ReadInfo(info, kKeyServer);
        std::string name = ReadInfo(info, kKeyName);
        std::string exe = ReadInfo(info, kKeyExe);
        int32_t size = ReadSize(info);
        if (url.empty() || name.empty() || exe.empty() || server.empty() ||
            dl::CheckPackName(exe) != dl::pnOk) {
            HttpError(kDownloadFailed);
            return;
        }
        PackUrl = url;
        Server = server;
        PackSize = size;
        State = dsFetchingPack;
        Info3->SetCaption(name);
        Title2->SetCaption(kHostPrefix + Server);
        Frame->Repaint();
        PackFile = Folder + exe;
        Http.Url = PackUrl;
        Http.FileName = PackFile;
        // the body stays under the new name this run gave it until it has
        // been checked (ProcessFinishedFile)
        Http.KeepBody = true;
        // no file is longer than its announced size (none at all without one)
        Http.MaxBytes = PackSize >= 0 ? PackSize : 0;
        Http.Start(Frame->Handle());
        return;
    }
    if (State == dsFetchingPack) {
        Http.Stop();
        const std::string body = Http.TakeBody();
        if (body.empty() || !sys::IsFile(body)) {
            HttpError(kDownloadFailed);
            return;
        }
        // The body is checked as the file this run made, under its own new
        // name, and held from here on: nobody can write, delete or rename
        // it while it is checked, started and running.
        RunFile = body;
        held_ = sys::TOpenedEntry();
        held_.Handle.reset(CreateFileA(RunFile.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                       nullptr));
        held_.Kind = sys::EntryKind::Own;
        LARGE_INTEGER size = {};
        // a file of the wrong size or without the maker's signature is not
        // the installer: it does not stay where it could be started
        if (!held_.Handle || !GetFileSizeEx(held_.Handle.get(), &size) ||
            size.QuadPart != PackSize || Http.BytesReceived() != PackSize ||
            !dl::VerifyAuthenticode(RunFile, held_.Handle.get(), dl::MakerPublisher()).ok) {
            if (held_.Handle)
                sys::DeleteOpenedEntry(held_, true);
            held_ = sys::TOpenedEntry();
            HttpError(kDownloadFailed);
            return;
        }
        if (PackChecked)
            PackChecked(RunFile);
        State = dsComplete;
        Btn->SetVisible(false);
        P->SetVisible(false);
        Info2->SetCaption(kComplete);
        RunPackInstaller();
    }
}

void TDownload::RunPackInstaller() {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi{};
    // started from the file that was checked, while it is still held
    std::string program = RunFile;
    BOOL started = held_.Handle && CreateProcessA(program.c_str(), nullptr, nullptr, nullptr, TRUE,
                                                  NORMAL_PRIORITY_CLASS, nullptr, Folder.c_str(),
                                                  &si, &pi);
    if (!started) {
        held_ = sys::TOpenedEntry();
        return;   // a failed start is not reported; the frame stays at "Complete."
    }
    sys::TKernelHandle process(pi.hProcess), thread(pi.hThread);
    thread.reset();   // only the process is waited for
    // The wizard waits for the installer. Messages other threads and
    // programs send to its windows are still answered meanwhile (an installer
    // that broadcasts a setting change would otherwise wait for us forever);
    // nothing posted and no input is handled until it ends.
    for (;;) {
        HANDLE h = process.get();
        DWORD r = MsgWaitForMultipleObjects(1, &h, FALSE, INFINITE, QS_SENDMESSAGE);
        if (r != WAIT_OBJECT_0 + 1)
            break;
        MSG m;
        PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    process.reset();
    // Once it has ended the installer takes its name and stays in Folder,
    // unless a file of that name is there: a file this run did not make is
    // never replaced, and this run's copy goes again (through the handle
    // still held, so what goes is this run's file).
    if (GetFileAttributesA(PackFile.c_str()) != INVALID_FILE_ATTRIBUTES) {
        sys::DeleteOpenedEntry(held_, true);
        held_ = sys::TOpenedEntry();
        return;
    }
    held_ = sys::TOpenedEntry();
    MoveFileA(program.c_str(), PackFile.c_str());
}

} // namespace dl
