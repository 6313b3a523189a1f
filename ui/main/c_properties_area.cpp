#include "ui/main/c_properties_area.h"

#include "platform/display/win_ctrl.h"
#include "platform/display/win_scroll.h"
#include "platform/display/win_window_display.h"
#include "platform/win_window.h"
#include "ui/shared/skin_manager.h"

#include <algorithm>

namespace {

// Notifications that a child sends its parent and that belong to the area's parent.
bool IsChildNotification(UINT msg) {
    switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case 0x0210:  // WM_PARENTNOTIFY
    case 0x002B:  // WM_DRAWITEM
    case 0x002C:  // WM_MEASUREITEM
    case 0x0039:  // WM_COMPAREITEM
    case 0x002D:  // WM_DELETEITEM
    case 0x002E:  // WM_VKEYTOITEM
    case 0x002F:  // WM_CHARTOITEM
    case WM_HSCROLL:
    case WM_VSCROLL: return true;
    default: return msg >= 0x0132 && msg <= WM_CTLCOLORSTATIC;  // the WM_CTLCOLOR messages
    }
}

constexpr int kWheelStep = 40;  // pixels per notch
constexpr int kWheelNotch = 120;
constexpr int kLineStep = 16;  // pixels per scroll-bar arrow click

// The new position of one axis for a scroll-bar action.
LONG Scrolled(WORD code, WORD track, LONG now, LONG page, LONG range) {
    switch (code) {
    case SB_LINEUP: return now - kLineStep;
    case SB_LINEDOWN: return now + kLineStep;
    case SB_PAGEUP: return now - page;
    case SB_PAGEDOWN: return now + page;
    case SB_TOP: return 0;
    case SB_BOTTOM: return range;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return track;
    default: return now;
    }
}

// How far to scroll along one axis so that the span [low, high) of the visible area's coordinates
// lies in [0, extent): its far end comes in first, and its near end wins where the span is the
// longer.
LONG IntoView(LONG low, LONG high, LONG extent) {
    LONG shift = high > extent ? high - extent : 0;
    if (low - shift < 0) shift = low;
    return shift;
}

}  // namespace

CPropertiesArea::CPropertiesArea(IZoQueryInterface* registry, const MainWindowDialogs& dialogs)
    : registry_(registry), dialogs_(dialogs), logic_(registry) {}

HWND CPropertiesArea::Create(HWND parent, const RECT& rect) {
    if (window_.m_hWnd) return window_.m_hWnd;
    client_ = nullptr;
    offset_ = {};
    // A part of the main window for Tab, which runs on into the settings panel it holds.
    HWND area = window_.Create(WC_STATIC, parent, rect, L"",
                               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                                   WS_BORDER | WS_HSCROLL | WS_VSCROLL,
                               WS_EX_CONTROLPARENT);
    LayOutClient();
    return area;
}

void CPropertiesArea::CreateClient(HWND area) {
    client_ = dialogs_.CreateEncodingPropsDialog(&logic_, area, GetSkinManager(registry_));
    if (!client_) return;
    SetWindowLongPtrW(
        client_, GWL_EXSTYLE,
        GetWindowLongPtrW(client_, GWL_EXSTYLE) | static_cast<LONG_PTR>(WS_EX_CONTROLPARENT));
    RECT r{};
    GetWindowRect(client_, &r);
    range_ = {r.right - r.left, r.bottom - r.top};
    ShowWindow(client_, SW_SHOW);
}

void CPropertiesArea::LayOutClient() {
    HWND area = window_.m_hWnd;
    if (!area || !client_ || !IsWindow(client_)) return;
    RECT visible{};
    GetClientRect(area, &visible);
    const int w = visible.right - visible.left;
    const int h = visible.bottom - visible.top;
    offset_.x = std::clamp<LONG>(offset_.x, 0, std::max(0, static_cast<int>(range_.cx) - w));
    offset_.y = std::clamp<LONG>(offset_.y, 0, std::max(0, static_cast<int>(range_.cy) - h));
    SetWindowPos(client_, nullptr, -offset_.x, -offset_.y, std::max(static_cast<int>(range_.cx), w),
                 std::max(static_cast<int>(range_.cy), h), SWP_NOZORDER | SWP_NOACTIVATE);
    // The bars show the panel's part in view; showing or hiding one changes the visible area and
    // so comes back here through WM_SIZE.
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    info.nMax = static_cast<int>(range_.cx) - 1;
    info.nPage = static_cast<UINT>(std::max(0, w));
    info.nPos = static_cast<int>(offset_.x);
    SetScrollInfo(area, SB_HORZ, &info, TRUE);
    RECT now{};
    GetClientRect(area, &now);
    if (now.right != visible.right || now.bottom != visible.bottom)
        return;  // laid out again meanwhile
    info.nMax = static_cast<int>(range_.cy) - 1;
    info.nPage = static_cast<UINT>(std::max(0, h));
    info.nPos = static_cast<int>(offset_.y);
    SetScrollInfo(area, SB_VERT, &info, TRUE);
}

void CPropertiesArea::OnScroll(int bar, WPARAM wParam) {
    RECT visible{};
    GetClientRect(window_.m_hWnd, &visible);
    const bool across = bar == SB_HORZ;
    LONG& now = across ? offset_.x : offset_.y;
    const LONG page = across ? visible.right : visible.bottom;
    const LONG range = (across ? range_.cx : range_.cy) - page;
    const LONG next = Scrolled(LOWORD(wParam), HIWORD(wParam), now, page, range);
    ScrollBy(across ? next - now : 0, across ? 0 : next - now);
}

void CPropertiesArea::OnWheel(int delta, bool sideways) {
    // A touchpad's fine steps add up to whole pixels; the rest waits for the next step.
    wheelRest_ += delta * kWheelStep;
    const int pixels = wheelRest_ / kWheelNotch;
    wheelRest_ -= pixels * kWheelNotch;
    if (pixels) ScrollBy(sideways ? -pixels : 0, sideways ? 0 : -pixels);
}

void CPropertiesArea::ScrollIntoView(HWND control) {
    HWND area = window_.m_hWnd;
    if (!area || !IsChild(area, control)) return;
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, area, reinterpret_cast<POINT*>(&r), 2);
    RECT visible{};
    GetClientRect(area, &visible);
    ScrollBy(IntoView(r.left, r.right, visible.right), IntoView(r.top, r.bottom, visible.bottom));
}

void CPropertiesArea::ScrollBy(int dx, int dy) {
    offset_.x += dx;
    offset_.y += dy;
    LayOutClient();
}

BOOL CPropertiesArea::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                           LRESULT& lResult, DWORD) {
    switch (uMsg) {
    case WM_CREATE: CreateClient(hWnd); return FALSE;
    case WM_SIZE: LayOutClient(); return FALSE;
    case WM_SETFOCUS:
        if (client_ && IsWindow(client_)) SetFocus(client_);
        lResult = 0;
        return TRUE;
    case WM_ERASEBKGND: lResult = 1; return TRUE;
    case WM_MOUSEWHEEL:
        OnWheel(static_cast<short>(HIWORD(wParam)), (LOWORD(wParam) & MK_SHIFT) != 0);
        lResult = 0;
        return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The area's own bars; a child's bar goes on to the parent below.
        if (lParam != 0) break;
        OnScroll(uMsg == WM_HSCROLL ? SB_HORZ : SB_VERT, wParam);
        lResult = 0;
        return TRUE;
    case WM_COMMAND:
        // A list of the panel took the focus, perhaps from the keyboard outside the view: it is
        // scrolled in. The area's parent has no use for it.
        if (HIWORD(wParam) != CBN_SETFOCUS) break;
        ScrollIntoView(reinterpret_cast<HWND>(lParam));
        lResult = 0;
        return TRUE;
    case WM_NCDESTROY: client_ = nullptr; return FALSE;
    default: break;
    }
    if (!IsChildNotification(uMsg)) return FALSE;
    HWND parent = GetParent(hWnd);
    lResult = parent ? SendMessageW(parent, uMsg, wParam, lParam) : 0;
    return TRUE;
}
