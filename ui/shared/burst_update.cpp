/*
 * Schedule lets one message at a time be under way, and ProcessWindowMessage turns its arrival
 * into one call of the stored function.
 */
#include "ui/shared/burst_update.h"

#include "platform/win_user.h"

namespace {

constexpr UINT kUpdateMessage = WM_APP + 0x1A1;

}  // namespace

BurstUpdate::BurstUpdate(std::function<void()> update)
    : update_(std::move(update)), window_(this, 0) {
    window_.Create(L"Message", HWND_MESSAGE, RECT{}, L"", 0);
}

BurstUpdate::~BurstUpdate() { window_.DestroyWindow(); }

void BurstUpdate::Schedule() {
    if (!posted_ && window_.m_hWnd)
        posted_ = PostMessageW(window_.m_hWnd, kUpdateMessage, 0, 0) != FALSE;
}

BOOL BurstUpdate::ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM, LRESULT& result, DWORD) {
    if (msg != kUpdateMessage) return FALSE;
    // Cleared before the update runs, so that a Schedule made inside it posts again.
    posted_ = false;
    if (update_) update_();
    result = 0;
    return TRUE;
}
