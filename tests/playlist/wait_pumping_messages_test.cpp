/*
 * Checks that waiting for a handle dispatches messages meanwhile, returns 1 once it is signalled,
 * and leaves a pending quit request queued.
 */
#include "playlist/wait_pumping_messages.h"

#include "platform/win_sync.h"
#include "platform/win_user.h"

#include <gtest/gtest.h>

namespace {

// Global, because a timer callback receives no pointer of the caller's.
HANDLE g_event = nullptr;
int g_timerCalls = 0;

void SetEventFromTimer(HWND, UINT, UINT_PTR, DWORD) {
    ++g_timerCalls;
    SetEvent(g_event);
}

TEST(WaitPumpingMessages, DispatchesWhileWaitingAndKeepsAQuitRequestForLater) {
    // Manual reset: once set, the event stays signalled.
    g_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(g_event);
    PostQuitMessage(7);
    // Only a dispatched timer message can end this wait.
    UINT_PTR timer = SetTimer(nullptr, 0, 10, &SetEventFromTimer);
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(WaitPumpingMessages(g_event), 1);
    KillTimer(nullptr, timer);
    EXPECT_GE(g_timerCalls, 1);

    MSG msg{};
    bool quitSeen = false;
    // The quit message must still be there, with its exit code.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quitSeen = true;
            EXPECT_EQ(msg.wParam, 7u);
        }
    }
    EXPECT_TRUE(quitSeen);
    CloseHandle(g_event);
}

TEST(WaitPumpingMessages, ReturnsAtOnceForASignalledHandle) {
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(WaitPumpingMessages(event), 1);
    CloseHandle(event);
}

}  // namespace
