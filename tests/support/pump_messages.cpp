#include "tests/support/pump_messages.h"

#include "platform/win_user.h"

#include <chrono>

namespace test {

namespace {

using Clock = std::chrono::steady_clock;

const wchar_t* TickerClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"ZoTestTicker";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    return L"ZoTestTicker";
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    HWND window = CreateWindowExW(0, TickerClass(), L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    SetTimer(window, 1, 10, nullptr);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool finished = done();
    while (!finished && Clock::now() < deadline) {
        MSG msg;
        if (!GetMessageW(&msg, nullptr, 0, 0)) break;
        DispatchMessageW(&msg);
        finished = done();
    }
    DestroyWindow(window);
    return finished;
}

}  // namespace test
