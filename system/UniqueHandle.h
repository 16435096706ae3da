// One owner for every system handle: a small move-only wrapper that closes
// its handle when it goes. One alias per kind of handle, each with the
// function that closes it and the value that means "none".
#pragma once
#include <windows.h>

#include <utility>

namespace sys {

template <class T, class Traits>
class TUniqueHandle {
public:
    TUniqueHandle() = default;
    explicit TUniqueHandle(T h) : h_(h) {}
    ~TUniqueHandle() { reset(); }
    TUniqueHandle(const TUniqueHandle&) = delete;
    TUniqueHandle& operator=(const TUniqueHandle&) = delete;
    TUniqueHandle(TUniqueHandle&& o) noexcept : h_(o.release()) {}
    TUniqueHandle& operator=(TUniqueHandle&& o) noexcept {
        if (this != &o)
            reset(o.release());
        return *this;
    }

    T get() const { return h_; }
    explicit operator bool() const { return h_ != Traits::Invalid(); }
    // for out-parameters: closes what is held, then hands out the slot
    T* put() {
        reset();
        return &h_;
    }
    T release() { return std::exchange(h_, Traits::Invalid()); }
    void reset(T h = Traits::Invalid()) {
        if (h_ != Traits::Invalid())
            Traits::Close(h_);
        h_ = h;
    }

private:
    T h_ = Traits::Invalid();
};

struct FileHandleTraits {   // CreateFile: INVALID_HANDLE_VALUE means none
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { CloseHandle(h); }
};
struct KernelHandleTraits {  // processes, threads, events: null means none
    static HANDLE Invalid() { return nullptr; }
    static void Close(HANDLE h) { CloseHandle(h); }
};
struct FindHandleTraits {
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { FindClose(h); }
};
struct RegKeyTraits {
    static HKEY Invalid() { return nullptr; }
    static void Close(HKEY h) { RegCloseKey(h); }
};
struct ModuleTraits {
    static HMODULE Invalid() { return nullptr; }
    static void Close(HMODULE h) { FreeLibrary(h); }
};

using TFileHandle = TUniqueHandle<HANDLE, FileHandleTraits>;
using TKernelHandle = TUniqueHandle<HANDLE, KernelHandleTraits>;
using TFindHandle = TUniqueHandle<HANDLE, FindHandleTraits>;
using TRegHandle = TUniqueHandle<HKEY, RegKeyTraits>;
using TModule = TUniqueHandle<HMODULE, ModuleTraits>;

} // namespace sys
