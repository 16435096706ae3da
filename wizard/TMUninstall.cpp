// The uninstall and repair members of the wizard form. Empty until the
// uninstall job lands.
#include "wizard/TM.h"

void TM::RunUninstall() {}
void TM::RemoveTree(const std::string&) {}
void TM::ScheduleSelfRemoval() {}
void TM::Repair(void*) {}
bool TM::AddRepairRow(const std::string&, bool Ok) { return Ok; }
