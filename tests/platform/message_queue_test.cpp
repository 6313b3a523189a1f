/*
 * Checks posted and sent messages, timers, hooks, waits and the loop classes built on them, with
 * real threads. Several tests make a MarkWindow, post or send kMark with a number in wParam, run a
 * loop, and compare the numbers noted with the expected order. Worker threads post and send from
 * outside, and the noted thread ids show who handled the message. The tests that pump with
 * GetMessageW need a WM_QUIT or a condition of their own to get out of the loop.
 */
#include "platform/app_module.h"
#include "platform/message_loop.h"
#include "platform/win_sync.h"
#include "platform/win_user.h"
#include "tests/platform/test_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr UINT kMark = WM_APP + 1;

// A window that notes the wParam of each kMark it handles, and the thread it ran on.
struct MarkWindow {
    TestWindow window{"M"};
    std::vector<WPARAM> marks;
    std::vector<DWORD> threads;
    HWND hwnd = nullptr;
    MarkWindow() {
        // Returning true claims the message and makes result its answer; ten times wParam ties an
        // answer to its message, so 3 gives 30. The lambda holds this, so a MarkWindow must not be
        // copied or moved once built.
        window.react = [this](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
            if (msg != kMark) return false;
            marks.push_back(wParam);
            threads.push_back(GetCurrentThreadId());
            result = static_cast<LRESULT>(wParam) * 10;
            return true;
        };
        hwnd = CreateTestWindow(&window);
    }
    // Runs before the members are destroyed, so messages sent during destruction still find react
    // and the vectors alive.
    ~MarkWindow() { DestroyWindow(hwnd); }
};

// Dispatches what is queued now, without waiting.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

}  // namespace

TEST(MessageQueue, SendRunsAtOncePostWaitsForTheLoopInOrder) {
    MarkWindow w;
    PostMessageW(w.hwnd, kMark, 1, 0);
    PostMessageW(w.hwnd, kMark, 2, 0);
    // On the owning thread a send calls the window directly, so 3 is noted while 1 and 2 still
    // wait in the queue.
    EXPECT_EQ(SendMessageW(w.hwnd, kMark, 3, 0), 30);
    EXPECT_EQ(w.marks, (std::vector<WPARAM>{3}));
    Pump();
    EXPECT_EQ(w.marks, (std::vector<WPARAM>{3, 1, 2}));
}

TEST(MessageQueue, PostsFromAWorkerArriveOnTheOwningThreadInOrder) {
    MarkWindow w;
    const DWORD self = GetCurrentThreadId();
    std::thread worker([&] {
        for (WPARAM i = 1; i <= 50; ++i) PostMessageW(w.hwnd, kMark, i, 0);
        // Goes to the thread after the fifty posts. GetMessageW returns FALSE for it, which ends
        // the loop below once the marks have been dispatched.
        PostThreadMessageW(self, WM_QUIT, 0, 0);
    });
    MSG msg;
    std::vector<WPARAM> threadMessages;
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    worker.join();
    // An ASSERT, because the loop below indexes fifty entries.
    ASSERT_EQ(w.marks.size(), 50u);
    for (WPARAM i = 0; i < 50; ++i) EXPECT_EQ(w.marks[i], i + 1);
    for (DWORD tid : w.threads) EXPECT_EQ(tid, self);
}

TEST(MessageQueue, SendFromAWorkerIsHandledOnTheOwnerAndAnswered) {
    MarkWindow w;
    std::atomic<LRESULT> answer{0};
    std::thread worker([&] {
        // Blocks the worker until the owner, waiting inside GetMessageW, has handled the message.
        answer = SendMessageW(w.hwnd, kMark, 4, 0);
        // Makes GetMessageW return once more so that the loop tests answer again. Without it the
        // owner could sleep on with the answer already stored.
        PostMessageW(w.hwnd, WM_NULL, 0, 0);
    });
    MSG msg;
    while (answer == 0 && GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    worker.join();
    EXPECT_EQ(answer, 40);
    EXPECT_EQ(w.threads, (std::vector<DWORD>{GetCurrentThreadId()}));
}

TEST(MessageQueue, SendToAWindowWhoseThreadEndedReturns) {
    HWND hwnd = nullptr;
    std::thread owner([&] {
        hwnd = CreateWindowExW(0, L"Message", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                               nullptr);
    });
    // The window ends with the thread that made it, so after the join the handle is stale. A send
    // to it must return 0 rather than wait for a thread that can no longer answer.
    owner.join();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(SendMessageW(hwnd, kMark, 1, 0), 0);
}

TEST(MessageQueue, TimersRepeatStopAndDieWithTheirWindow) {
    Journal journal;
    TestWindow window{"T", &journal};
    int ticks = 0;
    window.react = [&](HWND hwnd, UINT msg, WPARAM id, LPARAM, LRESULT&) {
        // The third tick stops the timer and ends the loop, so ticks stays at 3 and the later
        // KillTimer finds nothing to stop.
        if (msg == WM_TIMER && id == 15 && ++ticks == 3) {
            EXPECT_TRUE(KillTimer(hwnd, 15));
            PostQuitMessage(0);
        }
        return false;
    };
    HWND hwnd = CreateTestWindow(&window);
    EXPECT_EQ(SetTimer(hwnd, 15, 10, nullptr), 1u);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(KillTimer(hwnd, 15));

    // A timer of a destroyed window never fires; a thread timer calls its procedure.
    SetTimer(hwnd, 16, 10, nullptr);
    DestroyWindow(hwnd);
    // Static, because the timer procedure is a plain function pointer and its lambda can capture
    // nothing.
    static int threadTicks = 0;
    UINT_PTR id = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
        ++threadTicks;
        PostQuitMessage(0);
    });
    ASSERT_NE(id, 0u);
    // Cleared after the window is destroyed, so an entry found at the end must have come later, as
    // one from timer 16 would.
    journal.entries.clear();
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    KillTimer(nullptr, id);
    EXPECT_EQ(threadTicks, 1);
    EXPECT_TRUE(journal.entries.empty());
}

TEST(MessageQueue, QuitComesAfterPostedMessagesAndCarriesItsCode) {
    MarkWindow w;
    // Asked for before the post, yet delivered after it: a quit request waits until the posted
    // messages are gone.
    PostQuitMessage(5);
    PostMessageW(w.hwnd, kMark, 1, 0);
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, kMark);
    // FALSE means WM_QUIT was taken, but msg is still filled in, and its wParam holds the exit
    // code.
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 5u);
}

TEST(MessageQueue, HooksSeeAndMayDiscardMessages) {
    // The hook procedures are plain function pointers, so their lambdas report through statics
    // instead of captures.
    static std::vector<UINT> seen;
    static int keyboardCalls = 0;
    seen.clear();
    HHOOK getMessage = SetWindowsHookExW(
        WH_GETMESSAGE,
        [](int, WPARAM, LPARAM lParam) -> LRESULT {
            seen.push_back(reinterpret_cast<MSG*>(lParam)->message);
            return 0;
        },
        nullptr, GetCurrentThreadId());
    HHOOK keyboard = SetWindowsHookExW(
        WH_KEYBOARD,
        [](int, WPARAM vk, LPARAM) -> LRESULT {
            ++keyboardCalls;
            return vk == 'A' ? 1 : 0;  // swallow A
        },
        nullptr, GetCurrentThreadId());
    ASSERT_TRUE(getMessage && keyboard);
    // Thread id 0 asks for a hook on all threads, which is refused.
    EXPECT_EQ(SetWindowsHookExW(
                  WH_KEYBOARD, [](int, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr, 0),
              nullptr);

    PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, 'A', 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, 'B', 0);
    MSG msg;
    std::vector<WPARAM> keys;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) keys.push_back(msg.wParam);
    EXPECT_EQ(keys, (std::vector<WPARAM>{'B'}));
    // Both keys reach the keyboard hook, but A is swallowed there and never gets to the
    // WH_GETMESSAGE hook. That leaves two calls here and a single WM_KEYDOWN in seen.
    EXPECT_EQ(keyboardCalls, 2);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_KEYDOWN}));
    EXPECT_TRUE(UnhookWindowsHookEx(keyboard));
    EXPECT_TRUE(UnhookWindowsHookEx(getMessage));
    EXPECT_FALSE(UnhookWindowsHookEx(getMessage));
}

TEST(MessageQueue, CbtHookCanRefuseACreation) {
    static int created = 0;
    HHOOK hook = SetWindowsHookExW(
        WH_CBT,
        [](int code, WPARAM, LPARAM lParam) -> LRESULT {
            if (code != HCBT_CREATEWND) return 0;
            ++created;
            auto* cbt = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
            // A nonzero answer refuses the window. Building the wstring needs a name that is not
            // null, so the creations made under this hook pass a title.
            return std::wstring(cbt->lpcs->lpszName) == L"refuse" ? 1 : 0;
        },
        nullptr, GetCurrentThreadId());
    HWND ok = CreateWindowExW(0, L"STATIC", L"fine", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                              nullptr);
    HWND refused = CreateWindowExW(0, L"STATIC", L"refuse", 0, 0, 0, 0, 0, nullptr, nullptr,
                                   nullptr, nullptr);
    UnhookWindowsHookEx(hook);
    EXPECT_TRUE(ok);
    EXPECT_EQ(refused, nullptr);
    // The refused attempt counts too, since the hook counts before it decides.
    EXPECT_EQ(created, 2);
    DestroyWindow(ok);
}

TEST(MessageQueue, MsgWaitReportsInputAndObjects) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE),
              WAIT_TIMEOUT);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
    // One past the last handle means a message is waiting: with one handle, index 0 is the event
    // and index 1 is input.
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE),
              WAIT_OBJECT_0 + 1);
    MSG msg;
    // The message has to be taken out. With MWMO_INPUTAVAILABLE the next wait would otherwise
    // report it again instead of the event.
    PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
    std::thread setter([event] { SetEvent(event); });
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE),
              WAIT_OBJECT_0);
    setter.join();
    CloseHandle(event);
}

namespace {

// Posts kMark 2 to its window the first time the loop is idle.
struct CountingIdle : CIdleHandler {
    HWND hwnd = nullptr;
    int calls = 0;
    BOOL OnIdle() override {
        // Posts on the first call only; posting on every call would keep waking the loop.
        if (++calls == 1) PostMessageW(hwnd, kMark, 2, 0);
        return FALSE;
    }
};

// Takes kMark messages whose wParam is 99.
struct EatingFilter : CMessageFilter {
    int seen = 0;
    BOOL PreTranslateMessage(MSG* msg) override {
        ++seen;
        // TRUE takes the message before it is dispatched, so the window never notes 99.
        return msg->message == kMark && msg->wParam == 99;
    }
};

}  // namespace

TEST(MessageLoop, FiltersTakeMessagesAndIdleHandlersRunWhenTheQueueEmpties) {
    MarkWindow w;
    CMessageLoop loop;
    CountingIdle idle;
    idle.hwnd = w.hwnd;
    EatingFilter filter;
    EXPECT_TRUE(loop.AddIdleHandler(&idle));
    EXPECT_TRUE(loop.AddMessageFilter(&filter));
    EXPECT_TRUE(loop.AddMessageFilter(&filter));  // kept once
    int idleBefore = -1;
    // Replaces the callback MarkWindow installed, so it has to note the marks itself. The captured
    // locals are destroyed before w, whose DestroyWindow can still call this; the early return
    // must stay ahead of any use of them.
    w.window.react = [&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT&) {
        if (msg != kMark) return false;
        w.marks.push_back(wParam);
        if (wParam == 2) {
            idleBefore = idle.calls;
            PostQuitMessage(11);
        }
        return true;
    };
    PostMessageW(w.hwnd, kMark, 1, 0);
    PostMessageW(w.hwnd, kMark, 99, 0);
    EXPECT_EQ(loop.Run(), 11);
    EXPECT_EQ(w.marks, (std::vector<WPARAM>{1, 2}));
    // It sees 1, 99 and 2 once each. Had the second registration counted, the messages it passes
    // on would have been seen twice.
    EXPECT_EQ(filter.seen, 3);
    EXPECT_EQ(idleBefore, 1);  // only once the queue was empty, not between queued messages
    EXPECT_TRUE(loop.RemoveMessageFilter(&filter));
    EXPECT_FALSE(loop.RemoveMessageFilter(&filter));
    EXPECT_TRUE(loop.RemoveIdleHandler(&idle));
}

TEST(MessageLoop, NestedRunStillDeliversTimersAndPostedMessages) {
    MarkWindow w;
    std::vector<std::string> events;
    int nestedResult = -1;
    std::thread poster;
    // Mark 1 runs a second loop while the outer one is still dispatching it. "enter", "timer" and
    // "posted" make three entries, which quits the inner loop with 8; "leave" is the fourth, and
    // quit code 4 then ends the outer loop. The timer and the post may come in either order, so
    // the test compares the first and last entries alone.
    w.window.react = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM, LRESULT&) {
        if (msg == kMark && wParam == 1) {
            events.push_back("enter");
            SetTimer(hwnd, 3, 10, nullptr);
            poster = std::thread([hwnd] { PostMessageW(hwnd, kMark, 2, 0); });
            CMessageLoop nested;
            nestedResult = nested.Run();
            events.push_back("leave");
            PostQuitMessage(4);
            return true;
        }
        if (msg == kMark && wParam == 2) events.push_back("posted");
        if (msg == WM_TIMER && wParam == 3) {
            events.push_back("timer");
            KillTimer(hwnd, 3);
        }
        if (events.size() == 3) PostQuitMessage(8);  // both arrived inside: end the nested run
        return msg == kMark || msg == WM_TIMER;
    };
    PostMessageW(w.hwnd, kMark, 1, 0);
    CMessageLoop outer;
    EXPECT_EQ(outer.Run(), 4);
    poster.join();
    EXPECT_EQ(nestedResult, 8);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events.front(), "enter");
    EXPECT_EQ(events.back(), "leave");
}

TEST(AppModule, KeepsOneLoopPerThread) {
    CAppModule module;
    module.Init(nullptr);
    EXPECT_EQ(module.m_dwMainThreadID, GetCurrentThreadId());
    CMessageLoop mainLoop, workerLoop, extra;
    EXPECT_TRUE(module.AddMessageLoop(&mainLoop));
    EXPECT_FALSE(module.AddMessageLoop(&extra));
    DWORD worker = 0;
    // The worker sees no loop until it adds its own. That entry outlives the thread, so the main
    // thread can still look it up by id.
    std::thread([&] {
        worker = GetCurrentThreadId();
        EXPECT_EQ(module.GetMessageLoop(), nullptr);
        EXPECT_TRUE(module.AddMessageLoop(&workerLoop));
    }).join();
    EXPECT_EQ(module.GetMessageLoop(), &mainLoop);
    EXPECT_EQ(module.GetMessageLoop(worker), &workerLoop);
    EXPECT_TRUE(module.RemoveMessageLoop());
    EXPECT_EQ(module.GetMessageLoop(), nullptr);
    EXPECT_FALSE(module.RemoveMessageLoop());
    auto library = reinterpret_cast<HINSTANCE>(0x10);
    EXPECT_EQ(module.SetResourceInstance(library), nullptr);
    EXPECT_EQ(module.GetResourceInstance(), library);
}
