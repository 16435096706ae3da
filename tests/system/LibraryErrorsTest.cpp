// The C++ library's range and argument errors, as setup.exe and UnzDll.dll
// report them with their own helpers (system/LibraryErrors.cpp) and as the
// library reports them itself: the same source is built twice, once with
// those helpers (library_errors_tests) and once without
// (library_errors_reference_tests), and both must give the texts below.
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace {

struct ErrorCase {
    const char* name;
    std::function<void()> fault;
    const char* text;   // what() of the exception it throws
};

// Values the compiler cannot see through, so the faults happen at run time.
volatile size_t g_ten = 10;
volatile size_t g_huge = size_t(-1) / 2;

const ErrorCase kCases[] = {
    {"StringAt", [] { std::string("abc").at(g_ten); },
     "basic_string::at: __n (which is 10) >= this->size() (which is 3)"},
    {"StringSubstr", [] { (void)std::string("abc").substr(g_ten); },
     "basic_string::substr: __pos (which is 10) > this->size() (which is 3)"},
    {"StringFromNull", [] { std::string s(static_cast<const char*>(nullptr)); },
     "basic_string: construction from null is not valid"},
    {"StringTooLong", [] { std::string s; s.reserve(g_huge + g_huge); },
     "basic_string::_M_create"},
    {"VectorReserve", [] { std::vector<int> v; v.reserve(g_huge); }, "vector::reserve"},
    {"VectorAt", [] { (void)std::vector<int>(3).at(g_ten); },
     "vector::_M_range_check: __n (which is 10) >= this->size() (which is 3)"},
    {"Stoi", [] { (void)std::stoi("x"); }, "stoi"},
};

// one test over the whole table: each case is a few microseconds, a test
// program's start under Wine a second
TEST(LibraryErrors, ThrowAnExceptionWithTheLibrarysText) {
    for (const ErrorCase& c : kCases) {
        SCOPED_TRACE(c.name);
        try {
            c.fault();
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

} // namespace
