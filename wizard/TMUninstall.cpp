// The uninstall and repair members of the wizard form: they move the
// progress meter, fill the lists, ask the user, and hand the work to the
// uninstall job (uninstall/).
#include <windows.h>

#include <string>
#include <vector>

#include "product/Names.h"
#include "system/NtfsHelp.h"
#include "system/RunLog.h"
#include "uninstall/RemoveTree.h"
#include "uninstall/Repair.h"
#include "uninstall/SelfRemoval.h"
#include "uninstall/Uninstall.h"
#include "wizard/CommandLine.h"
#include "wizard/Seams.h"
#include "wizard/TM.h"

namespace {

const int kUninstallSteps = 12;

// One row of the removal list: shown in RInfo, appended to RL and selected,
// so that the list follows it.
void WriteRow(TM& form, const std::string& row) {
    form.RInfo->SetCaption(row);
    form.RL->AddRow(row);
    if (form.RL->Handle())
        SendMessageA(form.RL->Handle(), LB_SETCURSEL, form.RL->Count() - 1, 0);
}

std::vector<std::string> ComponentFiles() {
    std::vector<std::string> files;
    for (const product::TComponent& c : product::kComponents)
        files.push_back(c.File);
    return files;
}

} // namespace

void TM::RunUninstall() {
    R->SetMax(kUninstallSteps);
    R->SetPosition(0);
    RInfo->SetCaption("Registry keys");
    RepaintNow();

    uninstall::UninstallEvents events;
    events.Progress = [this](int position) { R->SetPosition(position); };
    events.Row = [this](const std::string& row) { WriteRow(*this, row); };
    events.ConfirmProjects = [this] {
        // Yes is the default button; Escape or closing the box answers No
        // (a Yes/No question is our own box, wizard/Seams.h)
        return ShowMessage(Handle(), uninstall::kConfirmProjectsText,
                           uninstall::kConfirmProjectsCaption,
                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) == IDYES;
    };
    events.Unregister = [this](const std::string& path) {
        bool ok = RegisterComponent(path, false);
        sys::RunLog((ok ? "unregistered " : "not unregistered (no file or entry point): ") + path);
    };

    uninstall::UninstallResult result =
        uninstall::RunUninstall(uninstall::ResolveUninstallFolders(), ComponentFiles(), events);
    UninstalledLocation = result.InstallLocation;
    if (!result.Status.Ok())
        Fail(result.Status.Number(), result.Status.detail);
}

void TM::RemoveTree(const std::string& Dir) {
    uninstall::RemoveTree(Dir, [this](const std::string& row) { WriteRow(*this, row); });
}

void TM::ScheduleSelfRemoval() {
    uninstall::SelfRemovalResult r =
        uninstall::ScheduleSelfRemoval(uninstall::SelfRemovalRequestFor(UninstalledLocation));
    sys::RunLog("self-removal batch " + r.BatchPath + ": " +
                uninstall::SelfRemovalStatusText(r.Status) +
                (r.Detail ? " (" + sys::SystemErrorText(r.Detail) + ")" : std::string()));
}

void TM::Repair(void*) {
    ComputeInstallDirs();
    RList->Clear();
    TNTFSHelp ntfs;
    std::vector<uninstall::RepairComponent> components;
    for (const product::TComponent& c : product::kComponents)
        components.push_back({c.RepairLabel, AppDir + c.File});
    uninstall::RepairSteps steps;
    steps.IsNtfs = [&ntfs](const std::string& dir) { return ntfs.IsNTFS(dir); };
    steps.SetAccessRights = [&ntfs](const std::string& dir) { return ntfs.SetAccessRights(dir); };
    steps.Register = [this](const std::string& path) { return RegisterComponent(path, true); };
    steps.AddRow = [this](const std::string& event, bool ok) { return AddRepairRow(event, ok); };
    uninstall::RunRepair(AppDataDir, DocsDir, components, steps);
}

bool TM::AddRepairRow(const std::string& Event, bool Ok) {
    RList->AddRow(Event + "|" + (Ok ? "OK" : "FAIL"));
    RepaintNow();
    return Ok;
}
