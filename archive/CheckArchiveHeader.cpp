#include "wizard/TM.h"

void TM::CheckArchiveHeader() {}
