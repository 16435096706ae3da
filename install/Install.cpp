// The install operations of the wizard. They do nothing yet: the install
// locations, the copy step, the uninstall entry and the configuration come
// with the installation work.
#include "wizard/TM.h"

void TM::ComputeInstallDirs() {}
void TM::CopyFiles() {}
bool TM::ExtractPresets(const std::string&) { return false; }
void TM::WriteUninstallEntry() {}
void TM::Configure() {}
