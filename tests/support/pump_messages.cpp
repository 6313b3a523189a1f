/*
 * Runs the calling thread's Win32 message queue until a condition holds, using an invisible window
 * whose timer keeps the blocking message wait from stalling on a quiet queue.
 */
#include "tests/support/pump_messages.h"

#include "platform/win_user.h"
#include "tests/support/wait_until.h"

namespace test {

namespace {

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
    HWND window = CreateWindowExW(0, TickerClass(), L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                  nullptr);
    // GetMessageW sleeps while the queue is empty; a WM_TIMER every 10 ms lets it return.
    SetTimer(window, 1, 10, nullptr);
    bool quit = false;
    const bool finished = WaitUntil([&] { return quit || done(); },
                                    [&] {
                                        MSG msg;
                                        // Zero means WM_QUIT: it ends the wait and makes the
                                        // result false.
                                        if (GetMessageW(&msg, nullptr, 0, 0))
                                            DispatchMessageW(&msg);
                                        else quit = true;
                                    },
                                    timeoutMs);
    DestroyWindow(window);
    return finished && !quit;
}

}  // namespace test
