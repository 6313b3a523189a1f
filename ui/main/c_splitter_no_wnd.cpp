/*
 * Turns one position into rectangles for the bar and the two panes and moves the windows there.
 * SetPanes has to come first, since Layout and Drag do nothing until both the bar and its parent
 * are subclassed. A press on the bar captures the mouse, moves go through Drag to geometry_, and a
 * changed position goes through Store, which ends in Layout. When the parent is resized, Layout
 * runs again with the position unchanged.
 */
#include "ui/main/c_splitter_no_wnd.h"

#include "platform/display/win_dialog.h"
#include "platform/display/win_window_display.h"
#include "platform/win_cursor.h"
#include "platform/win_window.h"
#include "ui/shared/command_ids.h"

namespace {

// The window's rectangle in its parent's client coordinates.
RECT RectInParent(HWND window, HWND parent) {
    RECT r{};
    GetWindowRect(window, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(nullptr, parent, corners, 2);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void MoveTo(HWND window, HWND parent, const RECT& target) {
    if (!window) return;
    const RECT now = RectInParent(window, parent);
    // A window already in place is not touched, so a repeated layout causes no repainting.
    if (SameRect(now, target)) return;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    // A left pane that grows from 0..200 to 0..260 keeps its corner and gets SWP_NOMOVE; a bar
    // that only shifts gets SWP_NOSIZE.
    if (now.left == target.left && now.top == target.top) flags |= SWP_NOMOVE;
    if (now.right - now.left == target.right - target.left &&
        now.bottom - now.top == target.bottom - target.top)
        flags |= SWP_NOSIZE;
    SetWindowPos(window, nullptr, target.left, target.top, target.right - target.left,
                 target.bottom - target.top, flags);
    InvalidateRect(window, nullptr, TRUE);
    // Paints at once instead of waiting for the queue to run empty, so the panes keep up with a
    // drag.
    UpdateWindow(window);
}

}  // namespace

// The cursor is a shared system one, so it is never destroyed here.
CSplitterNoWnd::CSplitterNoWnd(bool sideBySide)
    : sideBySide_(sideBySide), cursor_(LoadCursorW(nullptr, sideBySide ? IDC_SIZEWE : IDC_SIZENS)) {
}

void CSplitterNoWnd::SetPanes(HWND bar, HWND firstPane, HWND secondPane) {
    bar_.SubclassWindow(bar);
    parent_.SubclassWindow(GetParent(bar));
    panes_[0] = firstPane;
    panes_[1] = secondPane;
    Layout();
}

void CSplitterNoWnd::SetPosition(float position) {
    // Clamped before the comparison: asking for more than the limit while already at the limit is
    // no change and posts nothing.
    const float clamped = geometry_.Clamp(position);
    if (clamped == position_) return;
    Store(clamped);
}

void CSplitterNoWnd::Store(float position) {
    // Stored first, because Layout reads position_ and whoever handles the posted message can ask
    // for it.
    position_ = position;
    if (parent_.m_hWnd && bar_.m_hWnd)
        PostMessageW(parent_.m_hWnd, WM_COMMAND,
                     MAKEWPARAM(GetDlgCtrlID(bar_.m_hWnd), kSplitterMovedCode), 0);
    Layout();
}

void CSplitterNoWnd::Release() {
    bar_.UnsubclassWindow();
    parent_.UnsubclassWindow();
}

void CSplitterNoWnd::Layout() {
    HWND bar = bar_.m_hWnd;
    HWND parent = parent_.m_hWnd;
    if (!bar || !parent) return;
    // A disabled bar gets no mouse input and is refused the sizing cursor below.
    if (!IsWindowEnabled(bar)) EnableWindow(bar, TRUE);
    RECT p{}, b{};
    GetClientRect(parent, &p);
    GetClientRect(bar, &b);
    SplitterSpans spans;
    const int start = Along(p);
    const int end = start + Length(p);
    if (!geometry_.Layout(start, end, Length(b), position_, spans)) return;

    // All three start as the whole client area and only the edges along the split change. With a
    // client width of 800, firstEnd 390, barStart 395, a bar 10 wide and secondStart 410, the
    // panes take 0..390 and 410..800 and the bar 395..405, all at full height.
    RECT first = p, second = p, barRect = p;
    if (sideBySide_) {
        first.right = spans.firstEnd;
        second.left = spans.secondStart;
        barRect.left = spans.barStart;
        barRect.right = spans.barStart + Length(b);
    } else {
        first.bottom = spans.firstEnd;
        second.top = spans.secondStart;
        barRect.top = spans.barStart;
        barRect.bottom = spans.barStart + Length(b);
    }
    MoveTo(bar, parent, barRect);
    MoveTo(panes_[0], parent, first);
    MoveTo(panes_[1], parent, second);
}

void CSplitterNoWnd::Drag(LPARAM lParam) {
    HWND bar = bar_.m_hWnd;
    HWND parent = parent_.m_hWnd;
    if (!bar || !parent) return;
    POINT m{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // The bar moves during the drag, so its own coordinates are no steady base: with the bar at
    // 395, a pointer at 12 within it is at 407 in the parent.
    MapWindowPoints(bar, parent, &m, 1);
    RECT p{}, b{};
    GetClientRect(parent, &p);
    GetClientRect(bar, &b);
    const float position = geometry_.Drag(sideBySide_ ? m.x : m.y, grabOffset_, Length(p),
                                          Length(b), position_);
    if (position != position_) Store(position);
}

BOOL CSplitterNoWnd::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                          LRESULT& lResult, DWORD dwMsgMapID) {
    // Every message but WM_SETCURSOR over the bar goes on to the window's own procedure.
    if (dwMsgMapID == 1) {
        // Id 1 marks the parent's messages and id 2 the bar's, as given to the two
        // CContainedWindow members.
        if (uMsg == WM_SIZE && bar_.m_hWnd) Layout();
        return FALSE;
    }
    if (dwMsgMapID != 2) return FALSE;
    switch (uMsg) {
    case WM_LBUTTONDOWN:
        SetCapture(hWnd);
        grabOffset_ = sideBySide_ ? GET_X_LPARAM(lParam) : GET_Y_LPARAM(lParam);
        break;
    case WM_LBUTTONUP:
        if (GetCapture() == hWnd) ReleaseCapture();
        break;
    case WM_MOUSEMOVE:
        // The capture is the only sign of a drag, so losing it to another window ends the drag
        // with no state to reset.
        if (GetCapture() == hWnd) Drag(lParam);
        break;
    case WM_SETCURSOR:
        if (!cursor_ || !IsWindowEnabled(hWnd)) break;
        SetCursor(cursor_);
        // TRUE keeps the default handling from putting its own cursor back.
        lResult = TRUE;
        return TRUE;
    default: break;
    }
    (void)wParam;
    return FALSE;
}
