// The install members of the wizard form: thin, they read and write the
// controls around the install job (install/) and turn a failed step into
// CriticalError.
#include <windows.h>

#include <exception>
#include <memory>

#include "archive/ZipBuilder.h"
#include "inspection/THelp.h"
#include "install/CopyStep.h"
#include "install/DirectoryTree.h"
#include "install/Locations.h"
#include "install/Shortcuts.h"
#include "install/UninstallEntry.h"
#include "product/Names.h"
#include "product/SetupFiles.h"
#include "system/Files.h"
#include "system/HiddenText.h"
#include "system/OwnFiles.h"
#include "system/Process.h"
#include "system/RunLog.h"
#include "system/SpecialFolders.h"
#include "wizard/Seams.h"
#include "wizard/TM.h"

namespace {

// The platform's registry error: an exception whose text the wizard shows.
// (Its own class rather than std::runtime_error, whose message string costs
// setup.exe about 40 KB of the C++ library, see system/LibraryErrors.cpp.)
class ERegistryException : public std::exception {
public:
    explicit ERegistryException(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

// "name.ext" -> "name" (the extension after the last dot of the last part)
std::string WithoutExtension(const std::string& name) {
    size_t dot = name.find_last_of('.');
    size_t sep = name.find_last_of("\\/:");
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return name;
    return name.substr(0, dot);
}

// What the form shows of the copy step: the labels and bars of Pg6, and
// the presets extraction with its own bar.
class TWizardCopyProgress : public install::TCopyProgress {
public:
    explicit TWizardCopyProgress(TM& m) : m_(m) {}

    void HeaderRead(const ilb::ArchiveHeader& header) override {
        m_.Header = header;
        m_.P->SetMax(int(header.EntryCount));
    }
    // Entries can follow each other faster than anyone can read their names:
    // the labels and the bar show the current entry at most every
    // kShowEveryMs (the first one at once), and ShowEntry() shows the last
    // one announced when the step ends or stops, so what stays on screen is
    // always the entry the step is at. Pending window messages are processed
    // then too, as the zip component does at its notifications: most entries
    // reach this thread unzipped already, and the window must not freeze.
    // What a window procedure kept comes out of the pump and ends the step.
    void EntryStarted(uint32_t index, uint32_t count, const std::string& targetName) override {
        index_ = index;
        count_ = count;
        name_ = targetName;
        pending_ = true;
        DWORD now = GetTickCount();
        if (!shownOnce_ || now - lastShown_ >= kShowEveryMs) {
            ShowEntry();
            sys::PumpMessages(sys::TKept::Rethrow);
        }
    }
    void ShowEntry() {
        if (!pending_) return;
        pending_ = false;
        shownOnce_ = true;
        lastShown_ = GetTickCount();
        // the labels paint themselves at once when their text changes
        m_.Info1->SetCaption(name_);
        m_.Info2->SetCaption(std::to_string(index_) + "/" + std::to_string(count_));
        m_.P->SetPosition(int(index_));
    }
    bool ExtractPresets(const std::string& zipPath) override { return m_.ExtractPresets(zipPath); }

private:
    static constexpr DWORD kShowEveryMs = 250;
    TM& m_;
    uint32_t index_ = 0, count_ = 0;
    std::string name_;
    bool pending_ = false, shownOnce_ = false;
    DWORD lastShown_ = 0;
};

} // namespace

void TM::ComputeInstallDirs() {
    InstallDirs = install::ComputeInstallDirs(install::ReadSpecialRoots());
    D1->SetCaption(install::ShownPath(AppDir));
    D2->SetCaption(install::ShownPath(DocsDir));
    D3->SetCaption(install::ShownPath(AppDataDir));
}

void TM::CreateDirectoryTree() {
    // shows when the window next paints
    Info2->SetCaption("Creating directories...");
    product::TStatus st = install::CreateDirectoryTree(InstallDirs, DataFolders);
    if (!st.Ok()) Fail(st.Number(), "directory tree: " + product::Describe(st));
    PauseAfterTreeSeam();
}

void TM::CopyFiles() {
    P->SetPosition(0);
    CreateDirectoryTree();

    install::TCopyRequest rq;
    rq.archivePath = ExeDir + product::kArchiveFile;
    rq.setupDir = ExeDir;
    // the scrambler's key is what it makes of a zero byte
    inspection::THelp own;
    uint8_t key = 0;
    (HelpObj ? HelpObj : &own)->Scramble(&key, 1);
    rq.scrambleKey = key;
    rq.update = PrevInstalled;
    rq.dirs = InstallDirs;
    rq.dataFolders = &DataFolders;
    rq.zipPassword = DecipherText(kArchiveZipPasswordHex);
    TWizardCopyProgress progress(*this);
    install::TZipPayloadOps payload(*Zip);   // the form's zip component
    product::TStatus st;
    try {
        st = install::RunCopyStep(rq, progress, payload);
    } catch (...) {
        progress.ShowEntry();
        throw;
    }
    progress.ShowEntry();
    if (!st.Ok()) Fail(st.Number(), "copy step: " + product::Describe(st));

    // the uninstall entry runs setup.exe from the application directory; an
    // existing copy is replaced even when it is read-only or hidden. Both
    // are copied from the handles held since start-up and since the
    // library's check (system/OwnFiles.h), never by path from the start
    // folder. The results are not used.
    const std::string setupCopy = AppDir + "setup.exe", unzCopy = AppDir + "UnzDll.dll";
    bool copied = sys::CopyHeldFile(sys::OwnExecutableHandle(), setupCopy);
    sys::RunLog((copied ? "copied setup.exe to " : "could not copy setup.exe to ") + setupCopy +
                (copied ? "" : " (" + sys::SystemErrorText(GetLastError()) + ")"));
    copied = Zip->DllLoaded() && sys::CopyHeldFile(Zip->DllFile(), unzCopy);
    sys::RunLog((copied ? "copied UnzDll.dll to " : "could not copy UnzDll.dll to ") + unzCopy);
}

bool TM::ExtractPresets(const std::string& ZipPath) {
    // the presets component, owned by the form while it works
    std::unique_ptr<archive::TZipBuilder> presets(new archive::TZipBuilder(this));
    presets->TempDir = Zip ? Zip->TempDir : ExeDir;
    if (Zip) {   // on the form's thread like the form's component
        presets->PumpMessages = Zip->PumpMessages;
        presets->ShowBox = Zip->ShowBox;
    }
    presets->ExtrBaseDir = AppDir + "presets";
    presets->ExtrOptions |= archive::ExtrOverWrite;
    presets->SetZipFileName(ZipPath);
    if (presets->Count() == 0) return false;

    P2->SetMax(presets->Count());
    P2->SetPosition(0);
    P2->SetVisible(true);
    P2Info->SetVisible(true);
    P2Info2->SetVisible(true);
    RepaintNow();

    presets->FSpecArgs.clear();
    PresetsBusy = true;
    presets->OnProgress = [this](void* sender, int kind, const std::string& name, int64_t size) {
        PresetsProgress(sender, kind, name, int(size));
    };
    presets->OnMessage = [this](void* sender, int code, const std::string& text) {
        PresetsMessage(sender, code, text);
    };
    presets->Extract();
    // The component raises its end-of-batch notice before Extract returns
    // (also when the library cannot be loaded), so the wait ends here at
    // the latest: nothing could end it later. What a window procedure kept
    // meanwhile stays kept for the copy step's next pump.
    if (PresetsBusy) sys::PumpMessages(sys::TKept::Leave);
    PresetsBusy = false;

    presets->OnProgress = nullptr;
    presets->OnMessage = nullptr;
    presets.reset();
    DeleteFileA(ZipPath.c_str());
    P2->SetVisible(false);
    P2Info->SetVisible(false);
    P2Info2->SetVisible(false);
    return true;
}

void TM::PresetsProgress(void*, int ProgrType, const std::string& FileName, int) {
    if (ProgrType == archive::NewFile) {
        P2->SetCaption(WithoutExtension(FileName));
        P2->SetPosition(P2->Position() + 1);
        P2Info2->SetCaption(std::to_string(P2->Position()) + "/" + std::to_string(P2->Max()));
    } else if (ProgrType == archive::EndOfBatch) {
        PresetsBusy = false;
    }
}

void TM::PresetsMessage(void*, int ErrCode, const std::string&) {
    if (ErrCode != 0) PresetsBusy = false;
}

void TM::WriteUninstallEntry() {
    Info1->SetCaption("");
    Info2->SetCaption("Updating registry...");
    RepaintNow();

    install::TEntryInputs in;
    in.appDir = AppDir;
    in.version = Version->Caption();
    in.url = kHomePageUrl;
    GetLocalTime(&in.today);
    product::TStatus st = install::WriteUninstallEntry(install::UninstallValues(in));
    if (st.code == product::Code::UninstallKey) Fail(st.Number(), "uninstall entry: " + product::Describe(st));
    if (!st.Ok())   // no number of its own: raised like the platform's registry error
        throw ERegistryException("Failed to set data for '" + st.path + "'");
    if (PrevInstalled) return;   // an update leaves the shortcuts as they are

    bool groupReady = false;
    const std::string desktop = GetSpecialFolder(CsidlCommonDesktopDirectory);
    const std::string group =
        GetSpecialFolder(CsidlCommonPrograms) + "\\" + product::kProgramGroupName;
    for (const product::TShortcut& link : product::kShortcuts) {
        if (link.folder == product::LinkFolder::Group && !groupReady) {
            if (!sys::CreateFolderWithParents(group))
                Fail(int(product::Code::ProgramGroup), "program group: " + group + " is not a folder");
            groupReady = true;
        }
        CreateShortcut(link.folder == product::LinkFolder::Desktop ? desktop : group,
                       AppDir + link.target, link.linkName, link.arguments);
    }
}

void TM::CreateShortcut(const std::string& Folder, const std::string& Target,
                        const std::string& LinkName, const std::string& Arguments) {
    // never reports a failure; the log tells
    static const char* const kResults[] = {"link made", "link not made (no target)",
                                           "link not made (no shell link object)",
                                           "link not made (not saved)"};
    install::LinkResult r = install::CreateShortcut(Folder, Target, LinkName, Arguments);
    sys::RunLog(std::string(kResults[int(r)]) + ": " + Folder + "\\" + LinkName + ".lnk -> " + Target);
}
