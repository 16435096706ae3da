// The counter-example for the planted-library test: a program that imports
// msimg32.dll directly, as setup.exe must not. Run beside a planted
// msimg32.dll it loads the planted file (with the loader's usual search).
// It only takes the function's address: the planted stand-in has no exports.
#include <windows.h>

#include <cstdio>

int main() {
    volatile auto fn = &GradientFill;
    std::printf("%p\n", reinterpret_cast<void*>(fn));
    return 0;
}
