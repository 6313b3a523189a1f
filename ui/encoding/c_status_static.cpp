/*
 * Keeps the text sent to a subclassed static and paints it as a status line. WM_SETTEXT stores the
 * text and invalidates the control, the buffered-paint base gets the other messages, and DoPaint
 * draws from the stored text.
 */
#include "ui/encoding/c_status_static.h"

#include "platform/display/win_gdi.h"
#include "platform/display/win_window_display.h"
#include "platform/sys_color.h"
#include "platform/win_window.h"
#include "platform/window_geometry.h"

namespace {

constexpr int kColorButtonFace = 15;
constexpr int kColorButtonShadow = 16;
constexpr int kColorButtonText = 18;

}  // namespace

bool CStatusStatic::SubclassWindow(HWND control) {
    return window_.SubclassWindow(control) != FALSE;
}

BOOL CStatusStatic::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                         LRESULT& lResult, DWORD) {
    switch (uMsg) {
    case WM_SETTEXT:
        // Copied, because the sender's buffer need not outlive the message; a null pointer clears
        // the line.
        text_ = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
        InvalidateRect(hWnd, nullptr, TRUE);
        lResult = 1;
        return TRUE;
    default:
        return CBufferedPaintImplEx<CStatusStatic>::ProcessWindowMessage(hWnd, uMsg, wParam, lParam,
                                                                         lResult, 0);
    }
}

void CStatusStatic::DoPaint(HDC dc, RECT& rect) {
    RECT r = rect;
    HBRUSH face = CreateSolidBrush(GetSysColor(kColorButtonFace));
    FillRect(dc, &r, face);
    DeleteObject(face);

    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(kColorButtonShadow));
    HGDIOBJ oldPen = SelectObject(dc, shadow);
    // The bottom edge is exclusive: in a rectangle from 0 to 20 the shadow lies on row 19, and the
    // text is then centred in rows 0 to 18.
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.right, r.bottom - 1);
    SelectObject(dc, oldPen);
    DeleteObject(shadow);
    r.bottom -= 1;

    SetTextColor(dc, GetSysColor(kColorButtonText));
    SetBkColor(dc, GetSysColor(kColorButtonFace));
    SetBkMode(dc, OPAQUE);
    // The font is the parent's; when it reports none, the one already in the context is used.
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(
        SendMessageW(GetParent(window_.m_hWnd), WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &r,
              DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    if (oldFont) SelectObject(dc, oldFont);
}
