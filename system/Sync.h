// Small owners of Win32 synchronisation: a lock, a condition variable on
// it, and a thread its owner joins. They do what std::mutex,
// std::condition_variable and std::thread would, without the C++ library's
// thread support code in setup.exe. The lock is a slim reader/writer lock
// used exclusively and the condition its condition variable where the
// system has them (Vista and later, system/NewerApi.h); on XP a critical
// section and a condition made of an event and a count of waiters.
// TLock is BasicLockable, so std::lock_guard and std::unique_lock take it.
#pragma once
#include <windows.h>

#include <functional>
#include <mutex>

#include "system/NewerApi.h"

namespace sys {

class TLock {
public:
    TLock();
    ~TLock();
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;
    void lock() {
        if (slim_) slim_->Acquire(&slimLock_);
        else EnterCriticalSection(&section_);
    }
    void unlock() {
        if (slim_) slim_->Release(&slimLock_);
        else LeaveCriticalSection(&section_);
    }

private:
    friend class TCondition;
    const TSlimLockApi* slim_;
    void* slimLock_ = nullptr;   // an SRWLOCK; SRWLOCK_INIT is null
    CRITICAL_SECTION section_;
};

class TCondition {
public:
    TCondition();
    ~TCondition();
    TCondition(const TCondition&) = delete;
    TCondition& operator=(const TCondition&) = delete;
    // wakes every thread waiting now; the lock need not be held
    void NotifyAll();
    // releases the held lock while it sleeps; may wake without a notice
    void Wait(std::unique_lock<TLock>& hold);
    template <class Done>
    void Wait(std::unique_lock<TLock>& hold, Done done) {
        while (!done()) Wait(hold);
    }

private:
    const TSlimLockApi* slim_;
    void* slimCond_ = nullptr;   // a CONDITION_VARIABLE; CONDITION_VARIABLE_INIT is null
    // without slim locks: a notice sets the manual-reset event for the
    // waiters counted then (one generation); each of them takes one release,
    // and the last one resets the event. Later waiters wait for the next
    // generation.
    CRITICAL_SECTION count_;
    HANDLE event_ = nullptr;
    unsigned waiters_ = 0;
    unsigned toRelease_ = 0;
    unsigned generation_ = 0;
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
