/*
 * Checks that a proxy runs the calls handed to it on the thread that created it, whichever thread
 * hands them over. Post queues a call that runs when the owning thread handles its messages, so
 * the tests pump until a flag set by the last call is true; Send returns only after its call has
 * run. Workers are joined after the pumping, not before.
 */
#include "app/zo_event_proxy.h"

#include "platform/win_sync.h"
#include "tests/support/pump_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

TEST(EventProxy, PostsFromAWorkerRunOnTheOwningThreadInOrderOnce) {
    ZoEventProxy proxy(nullptr);
    const DWORD ui = GetCurrentThreadId();
    std::vector<int> order;
    std::vector<DWORD> threads;
    bool done = false;
    std::thread worker([&] {
        for (int i = 1; i <= 3; ++i)
            proxy.Post(
                [&, i] {
                    order.push_back(i);
                    threads.push_back(GetCurrentThreadId());
                    if (i == 3) done = true;
                },
                "test");
    });
    test::PumpUntil([&] { return done; });
    worker.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(threads, (std::vector<DWORD>(3, ui)));
    // Drains what is left in the queue, so that a call run twice would raise the count.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(order.size(), 3u);
}

TEST(EventProxy, SendRunsBeforeReturningOnTheOwningThreadAndFromAWorker) {
    ZoEventProxy proxy(nullptr);
    const DWORD ui = GetCurrentThreadId();
    int calls = 0;
    proxy.Send([&] { ++calls; });
    EXPECT_EQ(calls, 1);

    DWORD ranOn = 0;
    bool done = false;
    std::thread worker([&] {
        proxy.Send([&] { ranOn = GetCurrentThreadId(); });
        EXPECT_EQ(ranOn, ui);  // already run when Send returns
        proxy.Post([&] { done = true; }, "end");
    });
    // Joining first would hang: the worker waits in Send until this thread handles messages.
    test::PumpUntil([&] { return done; });
    worker.join();
    EXPECT_EQ(ranOn, ui);
}

TEST(EventProxy, ACallMayPostAnotherThatRunsAfterIt) {
    ZoEventProxy proxy(nullptr);
    std::vector<int> order;
    bool done = false;
    proxy.Post(
        [&] {
            proxy.Post(
                [&] {
                    order.push_back(2);
                    done = true;
                },
                "inner");
            // Runs before the inner call though that was posted first, as Post only queues even on
            // the owning thread.
            order.push_back(1);
        },
        "outer");
    test::PumpUntil([&] { return done; });
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(EventProxy, CallsPendingAtDestructionNeverRun) {
    bool ran = false;
    auto proxy = std::make_unique<ZoEventProxy>(nullptr);
    proxy->Post([&] { ran = true; }, "late");
    // The call is still queued here; the messages are handled only after the proxy is gone.
    proxy.reset();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_FALSE(ran);
}

TEST(EventProxy, NullProxyRunsNothing) {
    ZoEventProxyEmpty proxy;
    bool ran = false;
    proxy.Post([&] { ran = true; }, "x");
    proxy.Send([&] { ran = true; });
    EXPECT_FALSE(ran);
}
