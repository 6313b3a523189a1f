/*
 * Checks events, mutexes and thread handles: when a wait succeeds, times out or fails, and whether
 * it uses up the signal. Zero or short timeouts probe a state without hanging, while helper
 * threads supply a second owner or a wake-up from elsewhere. GetLastError is read right after the
 * call it concerns, since a later call may change it.
 */
#include "platform/win_error.h"
#include "platform/win_sync.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

TEST(Sync, ManualAndAutoResetEvents) {
    // The second argument asks for manual reset and the third gives the first state: this event
    // starts unset, the automatic one set.
    HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(manual, 20), WAIT_TIMEOUT);
    SetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);  // stays set
    ResetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);  // taken by the first wait

    // The order of the threads does not matter: if the event is set before the wait begins, it
    // stays set until that wait takes it.
    std::thread setter([automatic] { SetEvent(automatic); });
    EXPECT_EQ(WaitForSingleObject(automatic, INFINITE), WAIT_OBJECT_0);
    setter.join();
    CloseHandle(manual);
    CloseHandle(automatic);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(manual));
}

TEST(Sync, WaitForMultipleObjectsAnyAndAll) {
    HANDLE a = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE b = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    HANDLE both[] = {a, b};
    // Only b is set, so the result carries its index, 1. This wait also resets b, which is why it
    // is set again below.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
    SetEvent(b);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);  // the failed wait-all took nothing
    SetEvent(a);
    SetEvent(b);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
    // The successful wait for all took both signals, so nothing is left.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);
    CloseHandle(a);
    CloseHandle(b);
}

TEST(Sync, MutexOwnershipRecursionAndAbandonment) {
    // TRUE makes this thread the owner at once. The wait below adds a second hold, so two releases
    // succeed and the third fails.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // recursive for its owner
    DWORD other = 0;
    // Needs another thread, because the owner would get the mutex again. Joining first makes the
    // result ready to read.
    std::thread([&] { other = WaitForSingleObject(mutex, 10); }).join();
    EXPECT_EQ(other, WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);

    std::thread([&] {
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    }).join();  // ends owning it
    // The abandoned result still grants ownership, so the release that follows succeeds.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

TEST(Sync, ThreadHandleIsSignalledWithItsExitCode) {
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD id = 0;
    // A lambda used as a thread procedure cannot capture, so the event travels through the
    // parameter.
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            WaitForSingleObject(static_cast<HANDLE>(p), INFINITE);
            return 17;
        },
        go, 0, &id);
    ASSERT_TRUE(thread);
    EXPECT_NE(id, 0u);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    // The thread cannot have ended yet: it waits for go, which is set only further down.
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 10), WAIT_TIMEOUT);
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 17u);
    CloseHandle(thread);
    CloseHandle(go);
}

TEST(Sync, AnExceptionEndsOnlyItsThreadWithAFailingExitCode) {
    // Capturing starts before the thread does, so its message cannot be missed; it is read after
    // the thread has ended.
    testing::internal::CaptureStderr();
    HANDLE thread = CreateThread(
        nullptr, 0, [](void*) -> DWORD { throw std::runtime_error("worker broke"); }, nullptr, 0,
        nullptr);
    ASSERT_TRUE(thread);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, ERROR_UNHANDLED_EXCEPTION);
    CloseHandle(thread);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("worker broke"), std::string::npos);
}

TEST(Sync, NamedObjectsAreSharedByName) {
    // The process id keeps test runs at the same time from sharing the object.
    std::wstring name = L"ZoSyncTest/" +
                        std::to_wstring(GetCurrentProcessId());  // odd characters are fine
    HANDLE first = CreateEventW(nullptr, FALSE, FALSE, name.c_str());
    ASSERT_TRUE(first);
    // Both calls return a handle, so only the last error tells a new object from an existing one.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE second = CreateEventW(nullptr, FALSE, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    std::thread([second] { SetEvent(second); }).join();
    EXPECT_EQ(WaitForSingleObject(first, 1000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);  // auto-reset: taken once for both
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, name.c_str()), nullptr);  // the name holds an event
    CloseHandle(first);
    CloseHandle(second);
    EXPECT_EQ(OpenEventW(0, FALSE, name.c_str()), nullptr);  // gone with its last handle
}
