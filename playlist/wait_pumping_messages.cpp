/*
 * Sleeps until the handle is signalled or a message arrives, dispatching messages in between and
 * holding back a quit code until the wait is over.
 */
#include "playlist/wait_pumping_messages.h"

#include "platform/win_sync.h"
#include "platform/win_user.h"

#include <optional>

namespace {

int Wait(HANDLE handle, std::optional<int>& quitCode) {
    for (;;) {
        DWORD result = MsgWaitForMultipleObjectsEx(1, &handle, INFINITE, QS_ALLINPUT,
                                                   MWMO_INPUTAVAILABLE);
        if (result == WAIT_OBJECT_0) return 1;
        if (result != WAIT_OBJECT_0 + 1) return 0;
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            BOOL got = GetMessageW(&msg, nullptr, 0, 0);
            if (got > 0) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            } else if (got == 0) {
                quitCode = static_cast<int>(msg.wParam);
            }
            // Checked after each message, so a steady stream of them cannot hold up the return.
            if (WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) return 1;
        }
    }
}

}  // namespace

int WaitPumpingMessages(HANDLE handle) {
    std::optional<int> quitCode;
    int result = Wait(handle, quitCode);
    // Posted inside the loop, the quit would be fetched again at once, over and over.
    if (quitCode) PostQuitMessage(*quitCode);
    return result;
}
