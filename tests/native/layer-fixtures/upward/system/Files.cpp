#include "system/Files.h"

#include <windows.h>
#include "wizard/TM.h"  // the bad one
