// std::mutex and its kin report a failed lock through the C++ library's
// helper below, which throws std::system_error: an std::runtime_error, whose
// message string brings the same 40 KB of the library into the link as
// system/LibraryErrors.cpp describes. This definition replaces the library's
// in setup.exe and UnzDll.dll and throws an std::exception with the same
// what() text, the error number's text. (Apart from LibraryErrors.cpp because
// a test program's other parts need the library's own definition.)
#include <bits/functexcept.h>

#include <cstring>
#include <exception>

namespace {

class TSystemError : public std::exception {
public:
    explicit TSystemError(int code) {
        const char* text = std::strerror(code);
        size_t n = text ? std::strlen(text) : 0;
        if (n >= sizeof text_) n = sizeof text_ - 1;
        if (n) std::memcpy(text_, text, n);
        text_[n] = '\0';
    }
    const char* what() const noexcept override { return text_; }

private:
    char text_[256];
};

} // namespace

namespace std {
void __throw_system_error(int code) { throw TSystemError(code); }
} // namespace std
