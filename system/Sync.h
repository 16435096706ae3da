// Small owners of Win32 synchronisation: a lock (a slim reader/writer lock
// used exclusively), a condition variable on it, and a thread its owner
// joins. They do what std::mutex, std::condition_variable and std::thread
// would, without the C++ library's thread support code in setup.exe.
// TLock is BasicLockable, so std::lock_guard and std::unique_lock take it.
#pragma once
#include <windows.h>

#include <functional>
#include <mutex>

namespace sys {

class TLock {
public:
    TLock() = default;
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;
    void lock() { AcquireSRWLockExclusive(&lock_); }
    void unlock() { ReleaseSRWLockExclusive(&lock_); }
    SRWLOCK* Native() { return &lock_; }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};

class TCondition {
public:
    TCondition() = default;
    TCondition(const TCondition&) = delete;
    TCondition& operator=(const TCondition&) = delete;
    void NotifyAll() { WakeAllConditionVariable(&cond_); }
    // releases the held lock while it sleeps; may wake without a notice
    void Wait(std::unique_lock<TLock>& hold) {
        SleepConditionVariableSRW(&cond_, hold.mutex()->Native(), INFINITE, 0);
    }
    template <class Done>
    void Wait(std::unique_lock<TLock>& hold, Done done) {
        while (!done()) Wait(hold);
    }

private:
    CONDITION_VARIABLE cond_ = CONDITION_VARIABLE_INIT;
};

// A thread running body; joined by Join() or when this goes. body must not
// throw (an exception has nowhere to go on another thread).
class TThread {
public:
    TThread() = default;
    ~TThread() { Join(); }
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;
    // false when no thread could be made
    bool Start(std::function<void()> body);
    void Join();

private:
    static DWORD WINAPI Entry(void* self);
    std::function<void()> body_;
    HANDLE handle_ = nullptr;
};

} // namespace sys
