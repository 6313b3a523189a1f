/*
 * Registers one window class per process, gives each frame a popup window of 320 by 240 that is
 * never shown, and passes the frame between owners.
 */
#include "tests/player/test_frame.h"

#include "platform/win_user.h"

namespace test {

namespace {

const wchar_t* FrameClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"ZoTestPlayerFrame";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    return L"ZoTestPlayerFrame";
}

}  // namespace

TestFrame::TestFrame() {
    window_ = CreateWindowExW(0, FrameClass(), L"", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr,
                              nullptr, nullptr);
}

TestFrame::~TestFrame() {
    if (window_) DestroyWindow(window_);
}

void TestFrame::SetOwner(IZoPlayerFrameOwner* owner) {
    // Setting the same owner again tells nobody.
    if (owner_ && owner_ != owner) owner_->DetachFrame();
    owner_ = owner;
}

void TestFrame::DropOwner() {
    IZoPlayerFrameOwner* owner = owner_;
    // Cleared before the call, so an owner that calls back from DetachFrame finds the frame
    // already without one.
    owner_ = nullptr;
    if (owner) owner->DetachFrame();
}

void TestFrame::ReleaseOwner(IZoPlayerFrameOwner* owner) {
    if (owner_ == owner) owner_ = nullptr;
}

}  // namespace test
