/*
 * Keeps a table from thread id to message loop, and two module handles, behind one mutex that
 * every method takes. The loops are held as plain pointers and never deleted here, so each must be
 * removed by its own thread before it goes away.
 */
#include "platform/app_module.h"

#include "platform/win_sync.h"

void CAppModule::Init(HINSTANCE instance) {
    std::lock_guard lock(lock_);
    m_dwMainThreadID = GetCurrentThreadId();
    instance_ = instance;
    resources_ = instance;
}

void CAppModule::Term() {
    std::lock_guard lock(lock_);
    loops_.clear();
}

BOOL CAppModule::AddMessageLoop(CMessageLoop* loop) {
    if (!loop) return FALSE;
    std::lock_guard lock(lock_);
    // emplace leaves an existing entry alone, so a second loop on the same thread is refused and
    // the first stays.
    return loops_.emplace(GetCurrentThreadId(), loop).second ? TRUE : FALSE;
}

BOOL CAppModule::RemoveMessageLoop() {
    std::lock_guard lock(lock_);
    return loops_.erase(GetCurrentThreadId()) ? TRUE : FALSE;
}

CMessageLoop* CAppModule::GetMessageLoop(DWORD threadId) {
    std::lock_guard lock(lock_);
    auto it = loops_.find(threadId ? threadId : GetCurrentThreadId());
    return it == loops_.end() ? nullptr : it->second;
}

HINSTANCE CAppModule::GetModuleInstance() const {
    std::lock_guard lock(lock_);
    return instance_;
}

HINSTANCE CAppModule::GetResourceInstance() const {
    std::lock_guard lock(lock_);
    return resources_;
}

HINSTANCE CAppModule::SetResourceInstance(HINSTANCE instance) {
    std::lock_guard lock(lock_);
    HINSTANCE previous = resources_;
    resources_ = instance;
    return previous;
}
