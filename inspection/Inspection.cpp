/*
 * Defines TM's check operations and THelp's three probes as empty bodies: the bool ones return
 * false, KLiteInstalled 0, and the rest change nothing.
 */
#include "inspection/THelp.h"
#include "wizard/TM.h"

void TM::CheckSystemRequirements(bool& problems, bool& codecMissing) {}
void TM::SetRowStatus(bool&, int, const std::string&, bool) {}
bool TM::DetectPreviousInstallation() { return false; }
bool TM::ParseInstalledVersion() { return false; }
void THelp::DirectXText(int32_t& major, std::string& text) {}
void THelp::IEVersion(int32_t& major, std::string& text) {}
int THelp::KLiteInstalled() { return 0; }
