#pragma once
// Counts the messages of one kind that a window receives while the counter lives, on top of the
// window's procedure (which still handles them). Main thread.

#include "platform/win_user.h"
#include "platform/wnd_proc_thunk.h"

namespace test {

class MessageCounter {
public:
    MessageCounter(HWND window, UINT message)
        : window_(window),
          thunk_([this, message](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
              if (msg == message) ++count;
              return CallWindowProcW(previous_, hwnd, msg, wParam, lParam);
          }) {
        previous_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(thunk_.GetWndProc())));
    }
    ~MessageCounter() {
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    }
    MessageCounter(const MessageCounter&) = delete;
    MessageCounter& operator=(const MessageCounter&) = delete;

    int count = 0;

private:
    HWND window_;
    WNDPROC previous_ = nullptr;
    WndProcThunk thunk_;
};

}  // namespace test
