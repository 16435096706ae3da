#include "tools/Builder.h"
