// The configuration members of the wizard form: the last install step, which
// fits the installed application to this machine (configuration file,
// component registrations, demo projects, access rights). They show the
// step's texts and turn a failed result into CriticalError; the work is done
// in install/ and system/.
#include <windows.h>

#include <string>

#include "install/Configuration.h"
#include "install/DemoProjects.h"
#include "system/ComponentRegistration.h"
#include "system/NtfsHelp.h"
#include "wizard/TM.h"

namespace {

// Texts of the copy page while the step runs.
const char kConfigurationText[] = "Configuration...";
const char kDemoProjectsText[] = "demo projects";
const char kAccessRightsText[] = "ntfs: access rights for documents";
const char kAccessErrorPrefix[] = "ntfs: set access rights for ";
const char kAccessErrorSuffix[] = " error";
// how long a failed grant stays readable before the install goes on
const DWORD kAccessErrorShowMs = 2000;

} // namespace

void TM::Configure() {
    if (!PrevInstalled) {
        // a fresh install: the machine's locations into the configuration
        // file, then every component, stopping at the first that fails
        Info1->SetCaption("");
        Info2->SetCaption(kConfigurationText);
        RepaintNow();
        if (!install::WriteConfiguration(AppDataDir, DocsDir).Ok())
            CriticalError(install::kConfigFileMissingCode);
        for (const sys::TComponent& c : sys::kComponents)
            if (!RegisterComponent(AppDir + c.File, true))
                CriticalError(c.InstallErrorCode);
    } else {
        // an update keeps its configuration file and goes on whatever a
        // component reports: the earlier installation registered them
        for (const sys::TComponent& c : sys::kComponents)
            RegisterComponent(AppDir + c.File, true);
    }

    PrepareDemoProjects();

    // every user may write the shared data; a volume without access lists
    // is skipped silently, a failed grant is shown and the install goes on
    Info1->SetCaption(kAccessRightsText);
    Info2->SetCaption(kConfigurationText);
    RepaintNow();
    TNTFSHelp ntfs;
    for (const std::string& dir : {AppDataDir, DocsDir}) {
        if (ntfs.IsNTFS(dir) && !ntfs.SetAccessRights(dir)) {
            Info1->SetCaption(kAccessErrorPrefix + dir + kAccessErrorSuffix);
            RepaintNow();
            Sleep(kAccessErrorShowMs);
        }
    }
}

void TM::PrepareDemoProjects() {
    Info1->SetCaption(kDemoProjectsText);
    Info2->SetCaption(kConfigurationText);
    RepaintNow();
    const install::DemoStatus status = install::PrepareDemoProjects(AppDir, ProjectsDir, Handle());
    if (status != install::DemoStatus::Ok)
        CriticalError(install::DemoErrorCode(status));
}

bool TM::RegisterComponent(const std::string& FileName, bool DoRegister) {
    // a component whose own registration reports failure counts as failed
    return sys::CallRegistrationEntryPoint(FileName, DoRegister).Ok();
}
