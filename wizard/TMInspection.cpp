// The inspection members of the wizard form: they show what the inspection
// job measured (inspection/) in the system page's controls.
#include "inspection/PreviousInstall.h"
#include "inspection/Requirements.h"
#include "inspection/THelp.h"
#include "wizard/TM.h"

namespace {
enum { kValueColumn = 1, kStatusColumn = 2 };
} // namespace

// Sets a flag only on failure and never clears it, so one flag can gather the failures of several
// rows.
void TM::SetRowStatus(bool& flag, int row, const std::string& failText, bool failed) {
    if (failed) {
        Sys->SetCell(row, kStatusColumn, failText);
        flag = true;
    } else {
        Sys->SetCell(row, kStatusColumn, "OK");
    }
}

void TM::CheckSystemRequirements(bool& problems, bool& codecMissing) {
    bool sysProblems = false;
    bool codec = false;
    std::vector<inspection::TRequirementRow> rows =
        inspection::MeasureRequirements(*inspection::SystemFigures, *HelpObj);
    for (size_t i = 0; i < rows.size(); ++i) {
        const inspection::TRequirementRow& r = rows[i];
        // Rows without a value leave their value cell as it was.
        if (r.hasValue)
            Sys->SetCell(int(i), kValueColumn, r.value);
        // A failure on the codec row goes to codecMissing and not to problems. Every other row's
        // failure goes to problems.
        SetRowStatus(i == inspection::kCodecRow ? codec : sysProblems, int(i), r.failText, r.failed);
    }
    problems = sysProblems;
    codecMissing = codec;
}

bool TM::ParseInstalledVersion() {
    inspection::TInstalledVersion v;
    bool ok = inspection::ParseInstalledVersion(PrevVersion, v);
    // Major, Minor and Build are copied even when parsing fails.
    PrevMajor = v.Major;
    PrevMinor = v.Minor;
    PrevBuild = v.Build;
    return ok;
}

bool TM::DetectPreviousInstallation() {
    PrevVersion = inspection::ReadInstalledVersion();
    // An empty version means no previous installation, and PrevInstalled is left unchanged.
    if (PrevVersion.empty())
        return false;
    ParseInstalledVersion();
    // The version is appended to the label's existing caption.
    Label24->SetCaption(Label24->Caption() + PrevVersion);
    Label24->SetVisible(true);
    PrevInstalled = true;
    return true;
}
