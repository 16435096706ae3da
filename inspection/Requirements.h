// Pieces of the requirements check that need no form.
#pragma once
#include <string>

#include "inspection/SystemFigures.h"

// The Windows class shown in the "Windows system" row: "2000", "XP",
// "Vista", "Win7" or "other" (the only failing class).
std::string WindowsClass(const TOsVersion& version);
