#pragma once
// Internal to the Qt backend: the widgets of windows that accept dropped files. UI thread only.

#include "platform/win_window.h"

class QWidget;

namespace qtview {

// Lets the widget of the window take drops of local files and turn them into WM_DROPFILES.
void AcceptFileDrops(HWND hwnd, QWidget* widget, bool accept);

}  // namespace qtview
