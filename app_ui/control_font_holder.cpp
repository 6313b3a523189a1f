/*
 * Reads the control's current font, makes a changed copy and sets that on the control, which does
 * not take ownership of it. Since the current font is the starting point, repeated calls add up:
 * at factor 1.1 a height of -11 becomes -12, then -13.
 */
#include "app_ui/control_font_holder.h"

#include "platform/display/win_gdi.h"

#include <cmath>

ControlFontHolder::~ControlFontHolder() {
    if (font_) DeleteObject(font_);
}

bool ControlFontHolder::ScaleControlFont(double factor, HWND control, int weight) {
    if (!IsWindow(control)) return false;
    HGDIOBJ current = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
    if (!current) current = GetStockObject(DEFAULT_GUI_FONT);
    LOGFONTW description;
    if (!GetObjectW(current, sizeof description, &description)) return false;
    const auto scaled = static_cast<LONG>(
        std::lround(static_cast<double>(description.lfHeight) * factor));
    // Height 0 would ask GDI for a default size, so the old height stays.
    if (scaled != 0) description.lfHeight = scaled;
    if (weight >= 0) description.lfWeight = weight;
    HFONT font = CreateFontIndirectW(&description);
    if (!font) return false;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // The control no longer shows the old font: it can go.
    if (font_) DeleteObject(font_);
    font_ = font;
    return true;
}
