// The install members of the wizard form: thin, they read and write the
// controls and turn a failed step into CriticalError. Empty until the
// install job lands.
#include "wizard/TM.h"

void TM::ComputeInstallDirs() {}
void TM::CreateDirectoryTree() {}
void TM::CopyFiles() {}
bool TM::ExtractPresets(const std::string&) { return false; }
void TM::PresetsProgress(void*, int, const std::string&, int) {}
void TM::PresetsMessage(void*, int, const std::string&) {}
void TM::WriteUninstallEntry() {}
void TM::CreateShortcut(const std::string&, const std::string&, const std::string&,
                        const std::string&) {}
