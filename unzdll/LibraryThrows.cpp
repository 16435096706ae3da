// UnzDll.dll only. The string and container code of the C++ library reports
// a length or index out of range, and a bad argument, through the helpers
// below. The library's own helpers throw std::length_error and its kin, whose
// message-carrying classes bring the library's whole second (reference-
// counted) string implementation into the link: about 80 KB of a 250 KB
// library, unwind information included. Inside UnzDll.dll every exception
// ends at the exported function's catch-all as UNZ_ERR_INTERNAL (UnzDll.h),
// whatever its type, so these definitions, which replace the library's,
// throw std::bad_alloc instead: the caller sees exactly the same result.
#include <new>

namespace std {
[[noreturn]] void __throw_bad_alloc();
[[noreturn]] void __throw_length_error(const char*);
[[noreturn]] void __throw_logic_error(const char*);
[[noreturn]] void __throw_out_of_range(const char*);
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...);
[[noreturn]] void __throw_invalid_argument(const char*);

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_length_error(const char*) { throw bad_alloc(); }
void __throw_logic_error(const char*) { throw bad_alloc(); }
void __throw_out_of_range(const char*) { throw bad_alloc(); }
void __throw_out_of_range_fmt(const char*, ...) { throw bad_alloc(); }
void __throw_invalid_argument(const char*) { throw bad_alloc(); }
} // namespace std
