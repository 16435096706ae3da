// The main of the system and configuration test programs.
#include <gtest/gtest.h>

#include "system/SafeLoad.h"

int main(int argc, char** argv) {
    // as setup.exe does first thing: libraries load only by full path
    RestrictDllSearchPath();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
