/*
 * Each object chooses between the slim system lock and condition variable, when SlimLocks() gives
 * a table, and a critical section with an event-based condition. Wait reaches TLock's slimLock_ as
 * its friend, so both must choose the same way.
 */
#include "system/Sync.h"

namespace sys {

TLock::TLock() : slim_(SlimLocks()) {
    if (!slim_)
        InitializeCriticalSection(&section_);
}

TLock::~TLock() {
    if (!slim_)
        DeleteCriticalSection(&section_);
}

TCondition::TCondition() : slim_(SlimLocks()) {
    if (slim_)
        return;
    InitializeCriticalSection(&count_);
    event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

TCondition::~TCondition() {
    if (slim_)
        return;
    if (event_)
        CloseHandle(event_);
    DeleteCriticalSection(&count_);
}

void TCondition::NotifyAll() {
    if (slim_) {
        slim_->WakeAll(&slimCond_);
        return;
    }
    EnterCriticalSection(&count_);
    if (waiters_ > 0) {
        SetEvent(event_);
        toRelease_ = waiters_;
        ++generation_;
    }
    LeaveCriticalSection(&count_);
}

void TCondition::Wait(std::unique_lock<TLock>& hold) {
    TLock& lock = *hold.mutex();
    if (slim_) {
        slim_->Sleep(&slimCond_, &lock.slimLock_, INFINITE, 0);
        return;
    }
    EnterCriticalSection(&count_);
    ++waiters_;
    // The generation read before the lock is let go separates this waiter from a notice already
    // under way: two waiters at generation 0 and a notice make toRelease_ 2 and generation_ 1, and
    // each takes one release; a waiter counted later holds 1 and waits for the next notice.
    const unsigned mine = generation_;
    LeaveCriticalSection(&count_);
    lock.unlock();
    for (;;) {
        if (WaitForSingleObject(event_, INFINITE) != WAIT_OBJECT_0)
            Sleep(1);   // no event could be made: look again shortly
        EnterCriticalSection(&count_);
        const bool woken = toRelease_ > 0 && generation_ != mine;
        if (woken) {
            --waiters_;
            if (--toRelease_ == 0)
                ResetEvent(event_);
        }
        LeaveCriticalSection(&count_);
        if (woken)
            break;
        Sleep(0);   // the event is still set for earlier waiters: let them take it
    }
    lock.lock();
}

DWORD WINAPI TThread::Entry(void* self) {
    static_cast<TThread*>(self)->body_();
    return 0;
}

bool TThread::Start(std::function<void()> body) {
    // Joining first keeps body_ from being replaced while an earlier thread still runs it.
    Join();
    body_ = std::move(body);
    handle_ = CreateThread(nullptr, 0, &TThread::Entry, this, 0, nullptr);
    return handle_ != nullptr;
}

void TThread::Join() {
    if (!handle_) return;
    WaitForSingleObject(handle_, INFINITE);
    CloseHandle(handle_);
    handle_ = nullptr;
}

} // namespace sys
