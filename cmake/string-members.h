// Included before everything else in the C++ code of the Windows tree
// (cmake/program-size.cmake). The C++ library declares its std::string and
// std::wstring as instantiated in the library; a program then links the
// library's whole precompiled instantiation, every member with its unwind
// information, of which the linker can drop nothing on this target. The
// library's own switch turns that declaration off (for the string classes
// only), so each program gets the members it uses, compiled here.
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE -1
