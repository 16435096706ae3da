#include "system/Sync.h"

namespace sys {

DWORD WINAPI TThread::Entry(void* self) {
    static_cast<TThread*>(self)->body_();
    return 0;
}

bool TThread::Start(std::function<void()> body) {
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
