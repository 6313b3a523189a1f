#pragma once
// Counts the messages of one kind that a window receives while the counter lives, on top of the
// window's procedure (which still handles them). One counter at a time; main thread.

#include "platform/win_user.h"

namespace test {

class MessageCounter {
public:
    MessageCounter(HWND window, UINT message)
        : window_(window), message_(message),
          previous_(reinterpret_cast<WNDPROC>(
              SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)))) {
        active_ = this;
    }
    ~MessageCounter() {
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        active_ = nullptr;
    }
    MessageCounter(const MessageCounter&) = delete;
    MessageCounter& operator=(const MessageCounter&) = delete;

    int count = 0;

private:
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == active_->message_) ++active_->count;
        return CallWindowProcW(active_->previous_, hwnd, msg, wParam, lParam);
    }

    static inline MessageCounter* active_ = nullptr;
    HWND window_;
    UINT message_;
    WNDPROC previous_;
};

}  // namespace test
