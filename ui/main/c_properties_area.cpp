#include "ui/main/c_properties_area.h"

#include "platform/win_ctrl.h"
#include "platform/win_window.h"
#include "ui/main/dialog_factories.h"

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

}  // namespace

CPropertiesArea::CPropertiesArea(IZoQueryInterface* registry) : registry_(registry), logic_(registry) {}

HWND CPropertiesArea::Create(HWND parent, const RECT& rect) {
    if (window_.m_hWnd) return window_.m_hWnd;
    client_ = nullptr;
    offset_ = {};
    // A part of the main window for Tab, which runs on into the settings panel it holds.
    HWND area = window_.Create(WC_STATIC, parent, rect, L"",
                               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER,
                               WS_EX_CONTROLPARENT);
    LayOutClient();
    return area;
}

void CPropertiesArea::CreateClient(HWND area) {
    client_ = CreateEncodingPropsDialog(&logic_, area, GetSkinManager(registry_));
    if (!client_) return;
    SetWindowLongPtrW(client_, GWL_EXSTYLE,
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
}

void CPropertiesArea::ScrollBy(int dx, int dy) {
    offset_.x += dx;
    offset_.y += dy;
    LayOutClient();
}

BOOL CPropertiesArea::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                           DWORD) {
    switch (uMsg) {
    case WM_CREATE:
        CreateClient(hWnd);
        return FALSE;
    case WM_SIZE:
        LayOutClient();
        return FALSE;
    case WM_SETFOCUS:
        if (client_ && IsWindow(client_)) SetFocus(client_);
        lResult = 0;
        return TRUE;
    case WM_ERASEBKGND:
        lResult = 1;
        return TRUE;
    case WM_MOUSEWHEEL: {
        const int notches = static_cast<short>(HIWORD(wParam)) / 120;
        const bool sideways = (LOWORD(wParam) & MK_SHIFT) != 0;
        ScrollBy(sideways ? -notches * kWheelStep : 0, sideways ? 0 : -notches * kWheelStep);
        lResult = 0;
        return TRUE;
    }
    case WM_NCDESTROY:
        client_ = nullptr;
        return FALSE;
    default:
        if (IsChildNotification(uMsg)) {
            HWND parent = GetParent(hWnd);
            lResult = parent ? SendMessageW(parent, uMsg, wParam, lParam) : 0;
            return TRUE;
        }
        return FALSE;
    }
}
