#include "platform/display/qt_modal_loop.h"

#include "platform/win_sync.h"
#include "platform/win_user.h"

QtModalLoop::~QtModalLoop() {
    if (quit_) PostQuitMessage(quitCode_);
}

bool QtModalLoop::Run() {
    while (!done_) {
        MSG msg;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            quit_ = true;
            quitCode_ = static_cast<int>(msg.wParam);
            return false;
        }
        if (got < 0) return false;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

void QtModalLoop::Done() {
    done_ = true;
    // GetMessageW sleeps in Qt's dispatcher until a message of its own comes.
    PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
}
