// The C++ library reports a length or index out of range, a bad argument and
// the like through the helpers below, which throw std::length_error and its
// kin. Those classes keep their message in the library's second, reference-
// counted string implementation, which the library then brings into the link
// whole, unwind information included (about 50 KB, of which the linker can
// drop nothing on this target). These definitions replace the library's and
// throw TLibraryError instead: an std::exception with the same what() text.
// Nothing of ours catches the library's classes by type; the handlers that
// show or log what() see the same text. Linked into setup.exe and
// UnzDll.dll only (cmake/program-size.cmake) and into the test of these
// texts (tests/system/LibraryErrorsTest.cpp); other test programs keep the
// library's helpers. The classes without a message (std::bad_alloc,
// std::bad_cast ...) are thrown as they are. std::mutex's error on a failed
// lock: system/LibrarySystemError.cpp.
#include <bits/functexcept.h>

#include <cstdarg>
#include <cstring>
#include <exception>
#include <new>
#include <typeinfo>

namespace __gnu_cxx {
// the library's own formatter for its "%s" and "%zu" messages
int __snprintf_lite(char* buf, std::size_t bufsize, const char* fmt, va_list ap);
} // namespace __gnu_cxx

namespace {

class TLibraryError : public std::exception {
public:
    explicit TLibraryError(const char* text) {
        size_t n = text ? std::strlen(text) : 0;
        if (n >= sizeof text_) n = sizeof text_ - 1;
        if (n) std::memcpy(text_, text, n);
        text_[n] = '\0';
    }
    const char* what() const noexcept override { return text_; }

    char text_[1024];
};

} // namespace

namespace std {

void __throw_bad_exception() { throw bad_exception(); }
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }

void __throw_logic_error(const char* s) { throw TLibraryError(s); }
void __throw_domain_error(const char* s) { throw TLibraryError(s); }
void __throw_invalid_argument(const char* s) { throw TLibraryError(s); }
void __throw_length_error(const char* s) { throw TLibraryError(s); }
void __throw_out_of_range(const char* s) { throw TLibraryError(s); }
void __throw_runtime_error(const char* s) { throw TLibraryError(s); }
void __throw_range_error(const char* s) { throw TLibraryError(s); }
void __throw_overflow_error(const char* s) { throw TLibraryError(s); }
void __throw_underflow_error(const char* s) { throw TLibraryError(s); }

void __throw_out_of_range_fmt(const char* fmt, ...) {
    char text[1024];   // as the library's: the format plus room for two numbers and a name
    va_list ap;
    va_start(ap, fmt);
    __gnu_cxx::__snprintf_lite(text, sizeof text, fmt, ap);
    va_end(ap);
    throw TLibraryError(text);
}

} // namespace std
