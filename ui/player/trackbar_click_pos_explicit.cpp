/*
 * Handles a left press on a horizontal trackbar by placing the thumb under the pointer and
 * reporting a finished scroll to the parent.
 */
#include "ui/player/trackbar_click_pos_explicit.h"

#include "platform/display/win_trackbar.h"

#include <algorithm>
#include <cstdint>

LRESULT TrackbarClickPosExplicit::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
    HWND bar = bar_.m_hWnd;
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    RECT thumb{}, channel{};
    SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    SendMessageW(bar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    // A channel without width has no position to jump to.
    if ((GetWindowLongPtrW(bar, GWL_STYLE) & TBS_VERT) || PtInRect(&thumb, at) ||
        channel.right <= channel.left) {
        // The bar's own handling runs instead, which starts a drag on the thumb.
        bHandled = FALSE;
        return 0;
    }
    const auto low = static_cast<std::int64_t>(SendMessageW(bar, TBM_GETRANGEMIN, 0, 0));
    const auto high = static_cast<std::int64_t>(SendMessageW(bar, TBM_GETRANGEMAX, 0, 0));
    // With a channel from 10 to 210 and a range of 0..1000, a press at x = 60 gives 50 * 1000 /
    // 200 = 250.
    const std::int64_t position = low + (at.x - channel.left) * (high - low) /
                                            (channel.right - channel.left);
    SendMessageW(bar, TBM_SETPOS, TRUE,
                 static_cast<LPARAM>(std::clamp(position, low, std::max(low, high))));
    PostMessageW(GetParent(bar), WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0),
                 reinterpret_cast<LPARAM>(bar));
    return 0;
}
