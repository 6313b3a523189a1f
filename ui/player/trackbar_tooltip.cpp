/*
 * Shows a tracked tooltip whose text and place follow the pointer or the dragged thumb. Mouse
 * messages of the bar and WM_HSCROLL of its parent are reduced to a fraction 0..1, which ShowTipAt
 * formats and places; HideTip ends a showing. hoverTracking_ and dragging_ decide which source
 * drives the tip, and both sources leave their messages to the windows beneath.
 */
#include "ui/player/trackbar_tooltip.h"

#include "platform/display/win_tooltip.h"
#include "platform/display/win_trackbar.h"
#include "platform/display/win_window_display.h"

namespace {

// The tooltip finds its tool by hwnd and uId, so its messages must carry the same pair. The text
// buffer belongs to the caller and must last through the send.
TOOLINFOW ToolFor(HWND bar, wchar_t* text) {
    TOOLINFOW tool;
    tool.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
    tool.hwnd = GetParent(bar);
    tool.uId = reinterpret_cast<UINT_PTR>(bar);
    tool.lpszText = text;
    return tool;
}

}  // namespace

TrackbarTooltip::~TrackbarTooltip() {
    if (tip_ && IsWindow(tip_)) DestroyWindow(tip_);
}

bool TrackbarTooltip::SubclassWindow(HWND trackbar) {
    if (!bar_.SubclassWindow(trackbar)) return false;
    if (!parent_.SubclassWindow(GetParent(trackbar))) {
        // Without the parent there would be no drag to see, so the bar is given back as well.
        bar_.UnsubclassWindow();
        return false;
    }
    tip_ = CreateWindowExW(WS_EX_TRANSPARENT, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_NOPREFIX, 0,
                           0, 0, 0, trackbar, nullptr, nullptr, nullptr);
    wchar_t empty[] = L"";
    TOOLINFOW tool = ToolFor(trackbar, empty);
    if (tip_) SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    return true;
}

RECT TrackbarTooltip::Channel() const {
    RECT channel{};
    SendMessageW(bar_.m_hWnd, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    return channel;
}

LRESULT TrackbarTooltip::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
    bHandled = FALSE;  // the bar follows the pointer too
    if (dragging_) return 0;
    if (!hoverTracking_) {
        TRACKMOUSEEVENT track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = bar_.m_hWnd;
        // Windows sends WM_MOUSELEAVE once per request, so OnMouseLeave clears the flag and the
        // next move asks again.
        hoverTracking_ = TrackMouseEvent(&track) != FALSE;
    }
    const RECT channel = Channel();
    if (channel.right <= channel.left) return 0;
    const int x = GET_X_LPARAM(lParam);
    float fraction = 0;
    // A pointer beyond either end counts as that end; in a channel 10..210, x = 60 gives 0.25.
    if (x >= channel.right) fraction = 1;
    else if (x > channel.left)
        fraction = static_cast<float>(x - channel.left) /
                   static_cast<float>(channel.right - channel.left);
    ShowTipAt(fraction);
    return 0;
}

LRESULT TrackbarTooltip::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    if (hoverTracking_) {
        hoverTracking_ = false;
        HideTip();
    }
    return 0;
}

LRESULT TrackbarTooltip::OnParentScroll(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    bHandled = FALSE;  // the parent acts on the scroll itself
    if (reinterpret_cast<HWND>(lParam) != bar_.m_hWnd) return 0;
    switch (LOWORD(wParam)) {
    case TB_THUMBTRACK: {
        if (hoverTracking_) {
            // Clearing the flag also keeps a later WM_MOUSELEAVE from hiding the drag's tip.
            hoverTracking_ = false;
            HideTip();
        }
        dragging_ = true;
        const auto low = static_cast<float>(SendMessageW(bar_.m_hWnd, TBM_GETRANGEMIN, 0, 0));
        const auto high = static_cast<float>(SendMessageW(bar_.m_hWnd, TBM_GETRANGEMAX, 0, 0));
        ShowTipAt(high > low ? (static_cast<float>(HIWORD(wParam)) - low) / (high - low) : 0.0f);
        break;
    }
    case TB_ENDTRACK:
        // TB_ENDTRACK also closes clicks and key steps, which have no drag tip to hide.
        if (dragging_) {
            dragging_ = false;
            HideTip();
        }
        break;
    default: break;
    }
    return 0;
}

void TrackbarTooltip::ShowTipAt(float fraction) {
    if (!tip_ || fraction == lastFraction_) return;
    lastFraction_ = fraction;
    std::wstring text = format_ ? format_(fraction) : std::wstring();
    TOOLINFOW tool = ToolFor(bar_.m_hWnd, text.data());
    SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    if (!tipActive_) {
        SendMessageW(tip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
        tipActive_ = true;
    }
    const RECT channel = Channel();
    // The size is read after the text update, since the tip's height lifts it above the channel.
    // With a channel 200 wide from 10, fraction 0.25 lands at 10 + 50 = 60.
    RECT tipRect{};
    GetWindowRect(tip_, &tipRect);
    POINT at{channel.left + static_cast<int>(
                                static_cast<float>(channel.right - channel.left) * fraction + 0.5f),
             channel.top - (tipRect.bottom - tipRect.top)};
    ClientToScreen(bar_.m_hWnd, &at);
    SendMessageW(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
}

void TrackbarTooltip::HideTip() {
    if (!tipActive_) return;
    wchar_t empty[] = L"";
    TOOLINFOW tool = ToolFor(bar_.m_hWnd, empty);
    SendMessageW(tip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    tipActive_ = false;
    // Fractions lie in 0..1, so -1 keeps the next showing from being skipped as unchanged, even at
    // the same spot.
    lastFraction_ = -1.0f;
}
