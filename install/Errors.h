// Errors of the install job.
//
// A step that can stop the install returns product::TStatus: Ok, or the
// stop code (product/StopCodes.h) with the path it failed on and a detail
// (the system's error text, the reader's finding). The steps never show a
// box and never end the program: the wizard turns a failed status into
// "Critical Error :<code>" and writes product::Describe of it into the
// run's log. One code has no number of its own (Code::Unnumbered, a
// registry value of the uninstall entry that cannot be written); the
// wizard raises it as an error instead.
//
// What never stops the install answers plainly and the log tells the rest:
// a shortcut (LinkResult: the design keeps a missing link silent), the
// Everyone rule on a data folder (GrantAccessRights, bool: shown for a
// moment, not a stop), a folder's writability for the space note (bool).
// Nothing in install/ throws on purpose; what the C++ library throws (out
// of memory) goes up to the wizard.
#pragma once
#include "product/StopCodes.h"
