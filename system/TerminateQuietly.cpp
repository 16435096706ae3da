// The C++ library's own reaction to an uncaught exception writes "terminate
// called after throwing ..." to the standard error (naming the type with its
// symbol demangler) and then aborts. setup.exe and UnzDll.dll have no
// console, so a user never sees that text, but the demangler costs about
// 45 KB in each of them. This definition replaces the library's and ends the
// program the same way, without the text. It is linked into those two
// programs only (cmake/program-size.cmake); test programs keep the text.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler();
void __verbose_terminate_handler() {
    std::abort();
}
} // namespace __gnu_cxx
