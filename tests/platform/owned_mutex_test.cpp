// Asserts on who holds a lock: on in the test builds, where code written for the lock's holder
// ends the program when called without it.

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "platform/owned_mutex.h"
#include "platform/window_core_state.h"

#ifndef NDEBUG

TEST(OwnedMutexTest, KnowsWhetherTheCallingThreadHoldsIt) {
    OwnedLock<std::recursive_mutex> lock;
    EXPECT_FALSE(lock.HeldByThisThread());
    lock.lock();
    lock.lock();
    lock.unlock();
    EXPECT_TRUE(lock.HeldByThisThread());
    bool heldByOther = true;
    std::thread([&] { heldByOther = lock.HeldByThisThread(); }).join();
    EXPECT_FALSE(heldByOther);
    lock.unlock();
    EXPECT_FALSE(lock.HeldByThisThread());
}

TEST(OwnedMutexDeathTest, CodeForTheLockHolderAbortsWhenCalledWithoutTheLock) {
    wincore::WindowRecord record;
    EXPECT_DEATH(wincore::MaximizeLocked(record), "HeldByThisThread");
    std::lock_guard lock(wincore::State().lock);
    wincore::MaximizeLocked(record);
    EXPECT_TRUE(record.maximized);
}

#endif
