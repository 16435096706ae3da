#include "install/Plan.h"
#include "uninstall/Remove.h"
