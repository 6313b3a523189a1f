#pragma once
// Internal to the Qt backend of the window layer: the widget that mirrors each window, and the
// input that widgets turn into messages. UI thread only.

#include "platform/win_user.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QPainter;

namespace qtview {

// Whether a display backend runs and the caller is on its thread.
bool Active();
QWidget* WidgetOf(HWND hwnd);
// The window of the widget or of its nearest ancestor that mirrors one.
HWND HwndOf(const QWidget* widget);

// A widget maker for windows of control classes: a control registers one for its window in
// WM_NCCREATE, before the view makes the widget.
using WidgetMaker = std::function<QWidget*(QWidget* parent)>;
void SetWidgetMaker(HWND hwnd, WidgetMaker maker);

// Key input is queued as messages first; a control replays the original Qt event to its widget
// when the message reaches it unhandled by filters. lParam carries the event's number.
void ReplayKey(HWND hwnd, UINT msg, LPARAM lParam);
// Modifier state (MK_ bits) of the key event behind a key message, or the current state.
WPARAM KeyModifiers(LPARAM lParam);
// The printable character the key event behind a key message carries (its first), or 0.
wchar_t KeyCharacter(LPARAM lParam);

// The painter of the paint event in progress for the window, or null.
QPainter* CurrentPainter(HWND hwnd);
// Sends WM_PAINT to the window (through its whole procedure chain) with the painter as the one
// its BeginPaint draws with.
void PaintThrough(HWND hwnd, QPainter* painter);

// The title-bar hints of a top-level window with the style: buttons only where the style asks
// for them (the desktop's default would give every window minimise and maximise buttons).
Qt::WindowFlags TitleBarHints(DWORD style);

// Notes a focus change made by the user (clicks, Qt's own Tab handling).
void NoteFocus(HWND hwnd);

// The desktop moves the top-level window and has put it at `at` (screen), still dragging it:
// the window is placed there (WM_MOVE tells it and whatever follows it), its widget left to the
// desktop. MoveByDesktopEnded closes such a move as one of the user's (WM_ENTERSIZEMOVE,
// WM_MOVING, WM_EXITSIZEMOVE), where the window may still put itself elsewhere. MovingByDesktop
// answers whether the window was elsewhere and has moved.
bool MovingByDesktop(HWND hwnd, QPoint at);
void MoveByDesktopEnded(HWND hwnd);

}  // namespace qtview
