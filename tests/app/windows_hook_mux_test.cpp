#include "app/windows_hook_mux.h"

#include "platform/win_sync.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<int> g_asked;

BOOL First(int, WPARAM vk, LPARAM, void* context) {
    g_asked.push_back(1);
    return vk == 'X' && context != nullptr;
}

BOOL Second(int, WPARAM, LPARAM, void*) {
    g_asked.push_back(2);
    return FALSE;
}

BOOL TakeAll(int, WPARAM, LPARAM, void*) {
    g_asked.push_back(3);
    return TRUE;
}

// Keys that survive the hooks, as PeekMessageW returns them.
std::vector<WPARAM> PostKeys(std::initializer_list<WPARAM> keys) {
    for (WPARAM key : keys) PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, key, 0);
    std::vector<WPARAM> left;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) left.push_back(msg.wParam);
    return left;
}

// A hook installed after the multiplexer's comes first in the chain; it passes the event on with
// the code under test and notes what the multiplexer answers.
LRESULT g_answer = -1;
HHOOK g_outer = nullptr;
int g_outerCode = 0;
LRESULT Outer(int, WPARAM wParam, LPARAM lParam) {
    g_answer = CallNextHookEx(g_outer, g_outerCode, wParam, lParam);
    return 0;
}

}  // namespace

TEST(WindowsHookMux, SubscribersAreAskedInAddressOrderUntilOneHandles) {
    g_asked.clear();
    int context = 0;
    auto firstAddress = reinterpret_cast<std::uintptr_t>(&First);
    auto secondAddress = reinterpret_cast<std::uintptr_t>(&Second);
    SubscribeWindowsHook(WH_KEYBOARD, Second, nullptr);
    SubscribeWindowsHook(WH_KEYBOARD, First, &context);
    // X is handled by First: discarded, and Second is asked only when it comes first.
    EXPECT_EQ(PostKeys({'X', 'Y'}), (std::vector<WPARAM>{'Y'}));
    std::vector<int> expected = firstAddress < secondAddress ? std::vector<int>{1, 1, 2}
                                                             : std::vector<int>{2, 1, 2, 1};
    EXPECT_EQ(g_asked, expected);
    UnsubscribeWindowsHook(WH_KEYBOARD, First, &context);
    UnsubscribeWindowsHook(WH_KEYBOARD, Second, nullptr);
}

TEST(WindowsHookMux, APairIsHeldOnceAndTheLastLeaveRemovesTheHook) {
    g_asked.clear();
    SubscribeWindowsHook(WH_KEYBOARD, TakeAll, nullptr);
    SubscribeWindowsHook(WH_KEYBOARD, TakeAll, nullptr);
    EXPECT_TRUE(PostKeys({'A'}).empty());
    EXPECT_EQ(g_asked, (std::vector<int>{3}));
    UnsubscribeWindowsHook(WH_KEYBOARD, TakeAll, nullptr);
    EXPECT_EQ(PostKeys({'A'}), (std::vector<WPARAM>{'A'}));
    EXPECT_EQ(g_asked.size(), 1u);
}

TEST(WindowsHookMux, AnswersByHookTypeAndNegativeCodesPassOn) {
    struct Case {
        int type;
        int code;
        LRESULT answer;
        std::size_t asked;
    };
    const Case cases[] = {
        {WH_GETMESSAGE, HC_ACTION, 0, 1},  // handled, yet 0 for this type
        {WH_MOUSE, HC_ACTION, 1, 1},      {WH_SHELL, HSHELL_APPCOMMAND, 1, 1}, {WH_SHELL, 1, 0, 1},
        {WH_KEYBOARD, -1, 0, 0},  // passed on without asking: nothing follows, so 0
    };
    for (const Case& c : cases) {
        g_asked.clear();
        SubscribeWindowsHook(c.type, TakeAll, nullptr);
        g_outer = SetWindowsHookExW(c.type, Outer, nullptr, GetCurrentThreadId());
        g_outerCode = c.code;
        g_answer = -1;
        Outer(c.code, 0, 0);
        EXPECT_EQ(g_answer, c.answer) << c.type << "/" << c.code;
        EXPECT_EQ(g_asked.size(), c.asked) << c.type << "/" << c.code;
        UnhookWindowsHookEx(g_outer);
        UnsubscribeWindowsHook(c.type, TakeAll, nullptr);
    }
}
