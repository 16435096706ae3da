#pragma once
#include "system/Handles.h"
