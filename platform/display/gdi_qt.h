#pragma once
// Internal to the Qt backend: device contexts over a painter that a widget holds. UI thread only.

#include "platform/display/win_gdi.h"

class QFont;
class QImage;
class QPainter;
class QRectF;

namespace qtgdi {

// A device context drawing with the painter (null: one that only measures); free it with ReleaseDC.
HDC PainterDc(HWND hwnd, QPainter* painter);
// The font a font handle stands for; false for anything else.
bool FontOf(HFONT font, QFont* out);
// Draws the source part of the image scaled into the destination, blending its alpha; false for a
// context that cannot draw (it still measures).
bool DrawImage(HDC dc, const QRectF& dest, const QImage& image, const QRectF& source);

}  // namespace qtgdi
