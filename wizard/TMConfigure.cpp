// The configuration members of the wizard form: configuration file,
// component registration, demo projects and access rights. Empty until the
// configuration job lands.
#include "wizard/TM.h"

void TM::Configure() {}
void TM::PrepareDemoProjects() {}
bool TM::RegisterComponent(const std::string&, bool) { return false; }
