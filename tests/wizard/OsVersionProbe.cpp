// Reads the Windows version the way setup.exe's system page does and writes
// "major.minor class" into the file named by its argument. Built twice: with
// setup.exe's own manifest, and with one that declares Windows 10.
#include <cstdio>

#include "inspection/Requirements.h"
#include "inspection/SystemFigures.h"

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    inspection::TOsVersion v = inspection::RealSystemFigures().OsVersion();
    std::FILE* f = std::fopen(argv[1], "w");
    if (!f)
        return 3;
    std::fprintf(f, "%lu.%lu %s", (unsigned long)v.Major, (unsigned long)v.Minor,
                 inspection::WindowsClass(v).c_str());
    std::fclose(f);
    return 0;
}
