#pragma once
// A window procedure bound to an object. GetWndProc gives a WNDPROC value that can be stored with
// SetWindowLongPtrW(GWLP_WNDPROC) and compared with what GetWindowLongPtrW answers; it is called
// only through CallWindowProcW (the window core's own dispatch does so). The value is valid while
// the thunk lives; a call reaching it afterwards goes to DefWindowProcW.

#include "platform/win_user.h"

#include <cstdint>
#include <functional>

class WndProcThunk {
public:
    using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
    explicit WndProcThunk(Handler handler);
    ~WndProcThunk();
    WndProcThunk(const WndProcThunk&) = delete;
    WndProcThunk& operator=(const WndProcThunk&) = delete;

    WNDPROC GetWndProc() const;

private:
    std::uintptr_t value_ = 0;
};
