// The wizard form: start-up, run modes, the close rule, the fatal-error exit
// and the state machine behind Btn1.
#include "wizard/TM.h"

#include <objbase.h>
#include <shellapi.h>

#include <exception>
#include <functional>

#include "archive/ZipBuilder.h"
#include "download/TDownload.h"
#include "inspection/THelp.h"
#include "MakerAddresses.h"   // generated: the maker's addresses (build settings)
#include "system/Process.h"
#include "system/RunLog.h"
#include "wizard/CommandLine.h"
#include "wizard/FormDescription.h"
#include "wizard/Seams.h"

TM* M = nullptr;
inspection::THelp* HelpObj = nullptr;
std::unique_ptr<dl::TDownload> Download;
bool SkipRun = false;

const char* const kHomePageUrl = CORVANA_HOME_PAGE_URL;
const char* const kCodecInfoUrl = CORVANA_CODEC_INFO_URL;

namespace {

const char kAppTitle[] = "Corvana II";

// Binds a control pointer of the form to the control of that designer name.
template <class T>
void Bind(ui::TForm* form, const char* name, T*& slot) {
    slot = dynamic_cast<T*>(form->Find(name));
}

// An event handler that shows an escaping exception in an error box and
// leaves the wizard on its step, as the class library does.
std::function<void()> Guarded(std::function<void()> handler) {
    return [handler] {
        try {
            handler();
        } catch (const std::exception& e) {
            ShowMessage(M ? M->Handle() : nullptr, e.what(), kAppTitle, MB_OK | MB_ICONERROR);
        }
    };
}

// COM on the wizard's thread, started once and ended by FormDestroy.
bool ApartmentStarted = false;

void StartApartment() {
    if (!ApartmentStarted)
        ApartmentStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

} // namespace

TM::TM(const char* commandLine) {
    M = this;
    // the form and its controls, from the stored description
    size_t rows = 0;
    const ui::ControlDesc* desc = wizard::FormDescription(rows);
    Form = ui::BuildForm(desc, rows);
    BindControls();
    // the form's zip component: it keeps the window alive while it works
    // and shows its own boxes like every box of the program
    Zip = std::make_unique<archive::TZipBuilder>(this);
    Zip->PumpMessages = [] { sys::PumpMessages(); };
    Zip->ShowBox = [](const std::string& text, const std::string& caption, UINT flags) {
        return ShowMessage(GetActiveWindow(), text, caption, flags);
    };
    Form->OnShow = [this] { FormShow(this); };
    Form->OnClose = [this] {
        TCloseAction action = caHide;
        FormClose(this, action);
        return action == caFree;
    };
    dynamic_cast<ui::TFlatButton&>(*Btn1).OnClick = Guarded([this] { Btn1Click(Btn1); });
    dynamic_cast<ui::TFlatButton&>(*Btn2).OnClick = Guarded([this] { Btn2Click(Btn2); });
    dynamic_cast<ui::TFlatButton&>(*LMDSpeedButton5).OnClick = Guarded([this] { LMDSpeedButton5Click(LMDSpeedButton5); });
    dynamic_cast<ui::TFlatButton&>(*LMDSpeedButton9).OnClick = Guarded([this] { Repair(LMDSpeedButton9); });

    // COM for this thread, a single-threaded apartment; nothing of the
    // first page needs it, so a form made first page first starts it after
    // its first paint, before any click
    Form->AfterFirstPaint([] { StartApartment(); });
    // the window-wide state before a run mode is known: no run yet, no
    // earlier installation, the program's folder, the one probe object, no
    // download frame, a window that may close
    SkipRun = true;
    PrevInstalled = false;
    ExeDir = sys::ProgramFolder();
    if (!HelpObj)
        HelpObj = new inspection::THelp;   // the one probe object, alive until the process ends
    Download = nullptr;
    CanClose = true;
    // the run mode from the command line; the window exists only when there is one
    if (ChooseRunMode(commandLine ? commandLine : GetCommandLineA()))
        Form->CreateHandle();
}

TM::~TM() {
    FormDestroy(this);
    Download.reset();
    Form.reset();
    Zip.reset();
    if (M == this)
        M = nullptr;
}

void TM::BindControls() {
    ui::TForm* f = Form.get();
    Bind(f, "LMDPanelFill2", LMDPanelFill2); Bind(f, "Label1", Label1);
    Bind(f, "Shape2", Shape2); Bind(f, "Image1", Image1); Bind(f, "PL", PL);
    Bind(f, "LMDPanelFill1", LMDPanelFill1); Bind(f, "Shape1", Shape1);
    Bind(f, "LMDSpeedButton5", LMDSpeedButton5); Bind(f, "Btn2", Btn2); Bind(f, "Btn1", Btn1);
    Bind(f, "Pg0", Pg0); Bind(f, "Pg1", Pg1); Bind(f, "Pg2", Pg2); Bind(f, "Pg3", Pg3);
    Bind(f, "Pg4", Pg4); Bind(f, "Pg5", Pg5); Bind(f, "Pg6", Pg6); Bind(f, "Pg7", Pg7);
    Bind(f, "Pg10", Pg10); Bind(f, "Pg11", Pg11); Bind(f, "Pg30", Pg30);
    Bind(f, "Label2", Label2); Bind(f, "LMDMemo1", LMDMemo1);
    Bind(f, "Label9", Label9);
    Bind(f, "Label7", Label7); Bind(f, "Label3", Label3); Bind(f, "Version", Version);
    Bind(f, "Label4", Label4); Bind(f, "Label6", Label6); Bind(f, "Label24", Label24);
    Bind(f, "Shape3", Shape3); Bind(f, "Label8", Label8); Bind(f, "Sys", Sys);
    Bind(f, "Label10", Label10);
    Bind(f, "Pg4Panel", Pg4Panel);
    Bind(f, "Label11", Label11); Bind(f, "Shape4", Shape4); Bind(f, "Label12", Label12);
    Bind(f, "D1", D1); Bind(f, "Label14", Label14); Bind(f, "D2", D2);
    Bind(f, "Label16", Label16); Bind(f, "D3", D3);
    Bind(f, "Label13", Label13); Bind(f, "T3", T3); Bind(f, "Info1", Info1);
    Bind(f, "Info2", Info2); Bind(f, "P2Info", P2Info); Bind(f, "P2Info2", P2Info2);
    Bind(f, "P", P); Bind(f, "P2", P2);
    Bind(f, "Label15", Label15);
    Bind(f, "Label5", Label5); Bind(f, "Shape5", Shape5); Bind(f, "Label17", Label17);
    Bind(f, "Label19", Label19); Bind(f, "RInfo", RInfo); Bind(f, "R", R); Bind(f, "RL", RL);
    Bind(f, "Label27", Label27); Bind(f, "Shape8", Shape8);
    Bind(f, "LMDSpeedButton9", LMDSpeedButton9); Bind(f, "Label26", Label26);
    Bind(f, "RList", RList);
}

HWND TM::Handle() const { return Form ? Form->Handle() : nullptr; }

bool TM::ChooseRunMode(const char* commandLine) {
    std::vector<std::string> params = wizard::SplitParams(commandLine ? commandLine : "");
    int paramCount = wizard::ParamCount(params);
    if (paramCount == 1) {
        std::string p = wizard::AsciiLower(params[1]);
        if (p == "/i") {
            SkipRun = false;
            Step = stLicence;
            ShowPage(Pg0);
            Btn1->SetVisible(true);
            return true;
        }
        if (p == "/u") {
            SkipRun = false;
            Step = stUninstall;
            ShowPage(Pg10);
            Btn1->SetCaption("Uninstall");
            Btn1->SetVisible(true);
            return true;
        }
        return false;   // not a job of ours: no window, the program ends
    }
    SkipRun = false;
    Step = stRepair;
    ShowPage(Pg30);
    Btn1->SetVisible(false);
    return true;
}

// ------------------------------------------------------------------ pages

void TM::ShowPage(ui::TControl* page) {
    if (auto* list = dynamic_cast<ui::TPageList*>(PL))
        list->SetActivePage(page);
}

ui::TControl* TM::ActivePage() const {
    auto* list = dynamic_cast<ui::TPageList*>(PL);
    return list ? list->ActivePage() : nullptr;
}

void TM::RepaintNow() {
    if (HWND h = Handle())
        RedrawWindow(h, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// ------------------------------------------------------------------ events

void TM::FormShow(void*) { Btn1->SetEnabled(true); }

void TM::FormDestroy(void*) {
    if (ApartmentStarted) {
        ApartmentStarted = false;
        CoUninitialize();
    }
}

void TM::FormClose(void*, TCloseAction& Action) { Action = CanClose ? caFree : caNone; }

void TM::Btn2Click(void*) { Form->Close(); }

void TM::LMDSpeedButton5Click(void*) {
    ShellExecuteA(Handle(), "open", kHomePageUrl, nullptr, nullptr, SW_SHOW);
}

void TM::FatalException(const std::string& text) {
    // Once copying has begun the buttons are hidden and the window refuses
    // to close: a failure that is not one of the numbered stops must still
    // end the program, after saying what went wrong.
    if (Exiting)
        throw;
    CanClose = true;
    sys::RunLog("stopped by an exception during the copy step: " + text);
    ShowMessage(Handle(), text, kAppTitle, MB_OK | MB_ICONERROR);
    Exiting = true;
    ProcessExitSeam(0);
    ExitProcess(0);
}

void TM::Fail(int32_t code, const std::string& cause) {
    if (!cause.empty())
        sys::RunLog(cause);
    CriticalError(code);
}

void TM::CriticalError(int32_t code) {
    CanClose = true;
    sys::RunLog("Critical Error :" + std::to_string(code) + " (step " + std::to_string(Step) + ")");
    ShowMessage(Handle(), "Critical Error :" + std::to_string(code), kAppTitle,
                MB_OK | MB_ICONERROR);
    Exiting = true;
    ProcessExitSeam(0);
    ExitProcess(0);   // a replacement of the seam must not return; never go on
}

// ------------------------------------------------------------------ state machine

void TM::Btn1Click(void* Sender) {
    switch (Step) {
    case stLicence:   // "Agree": the checks, then the system page
        ShowPage(Pg1);
        Btn1->SetVisible(false);
        RepaintNow();
        CheckArchiveHeader();
        CheckSystemRequirements(SysProblems, CodecMissing);
        ShowCheckResult(DetectPreviousInstallation());
        break;

    case stSystem:
        Step = stWarning;
        if (SysProblems) {
            ShowPage(Pg3);
            break;
        }
        Btn1Click(Sender);
        break;

    case stWarning:
        Step = stDownload;
        if (CodecMissing) {
            Download = std::make_unique<dl::TDownload>(Form.get());
            Download->ShowBox = ShowMessage;   // the program's one message box
            Download->SetParent(Pg4Panel);
            Download->Title->SetCaption("Optional download 'K-Lite codec pack'");
            Download->SetSource(ExeDir, kCodecInfoUrl);
            ShowPage(Pg4);
            break;
        }
        Btn1Click(Sender);
        break;

    case stDownload:
        Download.reset();   // ends whatever the frame is doing
        ComputeInstallDirs();
        Btn1->SetCaption("Install");
        ShowPage(Pg5);
        Step = stReady;
        break;

    case stReady:   // "Install" or "Update"
        CanClose = false;
        ShowPage(Pg6);
        Btn1->SetVisible(false);
        Btn2->SetVisible(false);
        Step = stCopying;
        RepaintNow();
        try {
            CopyFiles();
            WriteUninstallEntry();
            Configure();
        } catch (const std::exception& e) {
            FatalException(e.what());
        } catch (...) {
            if (Exiting)
                throw;   // the process exit itself (replaced in tests) passes on
            FatalException("Unexpected error");
        }
        CanClose = true;
        ShowPage(Pg7);
        Btn1->SetCaption("Close");
        Btn1->SetVisible(true);
        Step = stFinished;
        break;

    case stFinished:
        Form->Close();
        break;

    case stUninstall:   // "Uninstall"
        ShowPage(Pg11);
        Step = stRemoving;
        RepaintNow();
        RunUninstall();
        ScheduleSelfRemoval();
        Form->Close();
        break;

    default:   // 6, 11, 30 ...: work runs or there is nothing to do
        break;
    }
}

void TM::ShowCheckResult(bool earlierInstallation) {
    if (!earlierInstallation) {
        ShowPage(Pg2);
        Btn1->SetCaption("Next");
        Btn1->SetVisible(true);
        Step = stSystem;
        return;
    }
    ComputeInstallDirs();
    ShowPage(Pg2);
    if (PrevMajor >= 1 && PrevMinor >= 1 && PrevBuild >= 1) {
        Btn1->SetCaption("Update");
        Btn1->SetVisible(true);
    } else {
        ShowMessage(Handle(),
                    "Previous version detected.\nThis version need clean installation.\n"
                    "Please uninstall version " + PrevVersion + " first.",
                    kAppTitle, MB_OK | MB_ICONINFORMATION);
    }
    Step = stReady;
}
