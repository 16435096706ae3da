// An exception caught where it must not travel on, kept for its thread until
// the code that called in can throw it again.
//
// A C++ exception cannot unwind through frames of code built apart from the
// program: a window procedure is called by the system's DispatchMessage, a
// library's callback by the library. Such a procedure or callback catches
// everything (KeepCurrentException), and the code that called the system or
// the library throws it again once that call has returned
// (RethrowKeptException): after DispatchMessage in a message loop, after
// the library call in the zip component.
#pragma once
#include <exception>
#include <utility>

namespace sys {

// the thread's kept exception (null: none)
inline std::exception_ptr& KeptException() {
    thread_local std::exception_ptr kept;
    return kept;
}

// Inside a catch block: keeps the exception being handled, unless an
// earlier one is still kept (the first one wins).
inline void KeepCurrentException() noexcept {
    if (!KeptException()) KeptException() = std::current_exception();
}

// Throws the kept exception, if there is one, and forgets it.
inline void RethrowKeptException() {
    if (!KeptException()) return;
    std::exception_ptr e = std::exchange(KeptException(), nullptr);
    std::rethrow_exception(e);
}

} // namespace sys
