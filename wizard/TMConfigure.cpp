// The configuration members of the wizard form: the last install step, which
// fits the installed application to this machine (configuration file,
// component registrations, demo projects, access rights). They show the
// step's texts and turn a failed result into CriticalError; the work is done
// in install/ and system/.
#include <windows.h>

#include <string>

#include "install/Configuration.h"
#include "install/DemoProjects.h"
#include "install/DirectoryTree.h"
#include "product/Names.h"
#include "system/ComponentRegistration.h"
#include "system/NtfsHelp.h"
#include "system/RunLog.h"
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
        CheckDataFolders();
        const product::TStatus config = install::WriteConfiguration(AppDataDir, DocsDir);
        if (!config.Ok())
            Fail(config.Number(), product::Describe(config));
        sys::RunLog("configuration file " + AppDataDir + product::kConfigFileName +
                    ": keys written");
        for (const product::TComponent& c : product::kComponents)
            if (!RegisterComponent(AppDir + c.File, true))
                Fail(int(c.InstallErrorCode), "component " + AppDir + c.File + " not registered");
    } else {
        // an update keeps its configuration file and goes on whatever a
        // component reports: the earlier installation registered them
        for (const product::TComponent& c : product::kComponents)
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
        if (!ntfs.IsNTFS(dir)) {
            sys::RunLog("access rights for " + dir + ": volume without access lists");
            continue;
        }
        // through the handle the tree holds: the folder checked is the one
        // whose list is read and written
        CheckDataFolders();
        const bool granted = install::GrantAccessRights(DataFolders, dir);
        sys::RunLog("access rights for " + dir + (granted ? ": granted" : ": not granted"));
        if (!granted) {
            Info1->SetCaption(kAccessErrorPrefix + dir + kAccessErrorSuffix);
            RepaintNow();
            Sleep(kAccessErrorShowMs);
        }
    }
    // the install's last write into the data folders is done
    DataFolders.Release();
}

void TM::CheckDataFolders() {
    const product::TStatus st = DataFolders.RecheckAll();
    if (!st.Ok())
        Fail(st.Number(), product::Describe(st));
}

void TM::PrepareDemoProjects() {
    Info1->SetCaption(kDemoProjectsText);
    Info2->SetCaption(kConfigurationText);
    RepaintNow();
    CheckDataFolders();
    const product::TStatus demo = install::PrepareDemoProjects(AppDir, ProjectsDir, Handle());
    if (!demo.Ok())
        Fail(demo.Number(), product::Describe(demo));
    sys::RunLog("demo projects in " + ProjectsDir + ": songs converted");
}

bool TM::RegisterComponent(const std::string& FileName, bool DoRegister) {
    // a component whose own registration reports failure counts as failed
    const sys::RegisterResult r = sys::CallRegistrationEntryPoint(FileName, DoRegister);
    sys::RunLog(std::string(DoRegister ? "register " : "unregister ") + FileName + ": " +
                sys::Describe(r));
    return r.Ok();
}
