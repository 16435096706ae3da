#include "wizard/TM.h"
