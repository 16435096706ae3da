// The wizard form TM and its single instance M. Every job of setup.exe is an
// operation of this form; the other folders hold the operations' bodies
// (inspection/, archive/, install/, uninstall/, system/, download/).
#pragma once
#include <windows.h>
#include <cstdint>
#include <memory>
#include <string>

#include "format/IlbFormat.h"
#include "install/DirectoryTree.h"
#include "install/Locations.h"
#include "ui/Controls.h"

namespace dl {
class TDownload;
}
namespace archive {
class TZipBuilder;
}

namespace ui {
class TForm;
}
namespace inspection {
class THelp;
}

enum TCloseAction { caNone, caHide, caFree, caMinimize };

// Values of Step: where the wizard rests, or what runs while a click works.
enum TStep : int32_t {
    stLicence = 0,     // Pg0, "Agree"
    stSystem = 2,      // Pg2, "Next"
    stWarning = 3,     // Pg3, "Next"
    stDownload = 4,    // Pg4, "Next"
    stReady = 5,       // Pg5 "Install", or Pg2 "Update" / no way on
    stCopying = 6,     // Pg6 while the files are placed
    stFinished = 7,    // Pg7, "Close"
    stUninstall = 10,  // Pg10, "Uninstall"
    stRemoving = 11,   // Pg11 while the uninstall runs
    stRepair = 30,     // Pg30, "Repair!"
};

class TM {
public:
    // Builds the form from its description and chooses the run mode from the
    // command line (null: the process's own, GetCommandLineA). With a run
    // mode the window is created but not shown; without one (SkipRun stays
    // set) no window is made at all.
    explicit TM(const char* commandLine = nullptr);
    ~TM();

    // ---- window-wide state, in declaration order
    int32_t     Step = 0;
    std::string ExeDir;               // always ends with a backslash
    std::string PrevVersion;
    bool        SysProblems = false;
    bool        CodecMissing = false;
    bool        CanClose = true;
    bool        PrevInstalled = false;
    int32_t     PrevMajor = 0, PrevMinor = 0, PrevBuild = 0;

    // the archive header, written by both archive readers
    ilb::ArchiveHeader Header;

    // the install locations (ComputeInstallDirs), each ending with exactly one
    // backslash: one value, which the install jobs take whole; the five
    // texts are its parts by their names on the form
    install::TInstallDirs InstallDirs;
    std::string& AppDir = InstallDirs.AppDir;
    std::string& DocsDir = InstallDirs.DocsDir;
    std::string& AppDataDir = InstallDirs.AppDataDir;
    std::string& ProjectsDir = InstallDirs.ProjectsDir;
    std::string& LibraryDir = InstallDirs.LibraryDir;
    // the shared data folders of the tree, each held open as itself from the
    // tree's creation to the end of the configuration step
    install::TDataFolders DataFolders;

    // presets extraction in progress
    bool PresetsBusy = false;

    // ---- the form and its controls (owned by Form; built from the form
    // description in wizard/FormDescription.cpp)
    std::unique_ptr<ui::TForm> Form;
    HWND Handle() const;

    // frame
    ui::TControl *LMDPanelFill2 = nullptr, *Label1 = nullptr, *Shape2 = nullptr;
    ui::TControl *Image1 = nullptr, *PL = nullptr;
    ui::TControl *LMDPanelFill1 = nullptr, *Shape1 = nullptr;
    ui::TControl *LMDSpeedButton5 = nullptr, *Btn2 = nullptr, *Btn1 = nullptr;
    // pages
    ui::TControl *Pg0 = nullptr, *Pg1 = nullptr, *Pg2 = nullptr, *Pg3 = nullptr,
                 *Pg4 = nullptr, *Pg5 = nullptr, *Pg6 = nullptr, *Pg7 = nullptr,
                 *Pg10 = nullptr, *Pg11 = nullptr, *Pg30 = nullptr;
    // Pg0
    ui::TControl *Label2 = nullptr, *LMDMemo1 = nullptr;
    // Pg1
    ui::TControl *Label9 = nullptr;
    // Pg2
    ui::TControl *Label7 = nullptr, *Label3 = nullptr, *Version = nullptr,
                 *Label4 = nullptr, *Label6 = nullptr, *Label24 = nullptr,
                 *Shape3 = nullptr, *Label8 = nullptr;
    ui::TColumnListBox* Sys = nullptr;
    // Pg3
    ui::TControl* Label10 = nullptr;
    // Pg4
    ui::TControl* Pg4Panel = nullptr;
    // Pg5
    ui::TControl *Label11 = nullptr, *Shape4 = nullptr, *Label12 = nullptr, *D1 = nullptr,
                 *Label14 = nullptr, *D2 = nullptr, *Label16 = nullptr, *D3 = nullptr;
    // Pg6
    ui::TControl *Label13 = nullptr, *T3 = nullptr, *Info1 = nullptr, *Info2 = nullptr,
                 *P2Info = nullptr, *P2Info2 = nullptr;
    ui::TProgressFill *P = nullptr, *P2 = nullptr;
    // Pg7
    ui::TControl* Label15 = nullptr;
    // Pg10
    ui::TControl *Label5 = nullptr, *Shape5 = nullptr, *Label17 = nullptr;
    // Pg11
    ui::TControl *Label19 = nullptr, *RInfo = nullptr;
    ui::TProgressFill* R = nullptr;
    ui::TColumnListBox* RL = nullptr;
    // Pg30
    ui::TControl *Label27 = nullptr, *Shape8 = nullptr, *LMDSpeedButton9 = nullptr,
                 *Label26 = nullptr;
    ui::TColumnListBox* RList = nullptr;

    // the zip component (archive/ZipBuilder.h)
    std::unique_ptr<archive::TZipBuilder> Zip;

    // ---- page list
    void ShowPage(ui::TControl* page);      // makes page the one visible page
    ui::TControl* ActivePage() const;
    void RepaintNow();                      // redraws the whole form at once

    // ---- event handlers
    void FormShow(void* Sender);
    void FormDestroy(void* Sender);
    void FormClose(void* Sender, TCloseAction& Action);
    void Btn1Click(void* Sender);
    void Btn2Click(void* Sender);
    void LMDSpeedButton5Click(void* Sender);
    void Repair(void* Sender);

    // The fatal-error exit: error box "Critical Error :<code>", then the
    // process ends with exit code 0. Does not return.
    [[noreturn]] void CriticalError(int32_t code);
    // CriticalError after writing cause (what failed, for which path, the
    // system error) into the run's log. The box shows only the code.
    [[noreturn]] void Fail(int32_t code, const std::string& cause);
    // The exit for an exception that escapes the work of the copy step: its
    // text in an error box, then the process ends like CriticalError.
    [[noreturn]] void FatalException(const std::string& text);
    // set once CriticalError or FatalException has begun to end the process
    bool Exiting = false;

    // ---- operations filled by the other folders
    void CheckArchiveHeader();                                    // archive/
    void CheckSystemRequirements(bool& problems, bool& codecMissing); // inspection/
    void SetRowStatus(bool& flag, int row, const std::string& failText, bool failed);
    bool DetectPreviousInstallation();                            // inspection/
    bool ParseInstalledVersion();
    // install (wizard/TMInstall.cpp, logic in install/)
    void ComputeInstallDirs();
    void CreateDirectoryTree();
    void CopyFiles();
    bool ExtractPresets(const std::string& ZipPath);
    void PresetsProgress(void* Sender, int ProgrType, const std::string& FileName, int FileSize);
    void PresetsMessage(void* Sender, int ErrCode, const std::string& Message);
    void WriteUninstallEntry();
    void CreateShortcut(const std::string& Folder, const std::string& Target,
                        const std::string& LinkName, const std::string& Arguments);
    // configuration (wizard/TMConfigure.cpp, logic in install/ and system/)
    void Configure();
    void PrepareDemoProjects();
    // Stops with the folder's own code when a held data folder is no longer
    // the one the tree made (install/DirectoryTree.h).
    void CheckDataFolders();
    bool RegisterComponent(const std::string& FileName, bool DoRegister);
    // uninstall and repair (wizard/TMUninstall.cpp, logic in uninstall/)
    void RunUninstall();
    void RemoveTree(const std::string& Dir);
    void ScheduleSelfRemoval();
    // the install location the uninstall read from the entry (the
    // self-removal removes setup.exe only from there)
    std::string UninstalledLocation;
    bool AddRepairRow(const std::string& Event, bool Ok);

    // run mode chosen from the command line; false when not recognised
    bool ChooseRunMode(const char* commandLine);

    // The end of stLicence once the checks have run: the system page, then
    // "Next", "Update" or the clean-installation message.
    void ShowCheckResult(bool earlierInstallation);
    // Sets the control pointers above from the form by designer name.
    void BindControls();
};

// the one wizard form
extern TM* M;
// the probe object, created by TM's constructor, never destroyed
extern inspection::THelp* HelpObj;
// the codec download frame while it exists; its one owner (the form's
// destructor and stDownload's click reset it)
extern std::unique_ptr<dl::TDownload> Download;
// set while the form is built; cleared once a run mode is recognised
extern bool SkipRun;

// The maker's addresses, build settings (cmake/maker-settings.cmake).
extern const char* const kHomePageUrl;
extern const char* const kCodecInfoUrl;
