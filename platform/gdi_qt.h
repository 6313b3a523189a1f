#pragma once
// Internal to the Qt backend: device contexts over a painter that a widget holds. UI thread only.

#include "platform/win_gdi.h"

class QPainter;

namespace qtgdi {

// A device context drawing with the painter (null: one that only measures); free it with ReleaseDC.
HDC PainterDc(HWND hwnd, QPainter* painter);

}  // namespace qtgdi
