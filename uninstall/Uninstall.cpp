// Uninstall, self-removal and repair. They do nothing yet: the removal of the
// installation, the batch that deletes setup.exe and the repair of access
// rights and registrations come with the uninstall work.
#include "wizard/TM.h"

void TM::RunUninstall() {}
void TM::ScheduleSelfRemoval() {}
void TM::Repair(void*) {}
