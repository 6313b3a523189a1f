#include "platform/display/qt_modal_loop.h"

#include "platform/message_loop.h"
#include "platform/win_sync.h"
#include "platform/win_user.h"

bool QtModalLoop::Run() {
    return RunModalLoop([this] { return done_; });
}

void QtModalLoop::Done() {
    done_ = true;
    // GetMessageW sleeps in Qt's dispatcher until a message of its own comes.
    PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
}
