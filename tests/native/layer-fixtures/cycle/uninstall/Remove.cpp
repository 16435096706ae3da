#include "uninstall/Remove.h"
#include "install/Plan.h"
