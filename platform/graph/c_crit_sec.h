#pragma once
// A recursive lock and its scoped holder, as the base classes take them.

#include <mutex>

#include "platform/owned_mutex.h"

class CCritSec {
public:
    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }
#ifndef NDEBUG
    // For asserts only: whether the calling thread holds the lock.
    bool HeldByThisThread() const { return mutex_.HeldByThisThread(); }
#endif

private:
    OwnedLock<std::recursive_mutex> mutex_;
};

class CAutoLock {
public:
    explicit CAutoLock(CCritSec* lock) : lock_(lock) { lock_->Lock(); }
    ~CAutoLock() { lock_->Unlock(); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

private:
    CCritSec* lock_;
};
