#pragma once
#include "product/Names.h"
