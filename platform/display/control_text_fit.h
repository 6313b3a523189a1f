#pragma once
// Internal to the Qt backend: the static texts and buttons of a dialog take the room their text
// needs in the font they show it in. Dialog templates are measured in the units of a narrower
// font, and a translated text is often longer than the one a template was made for. A control
// only grows: a wrapping text downwards, a one-line text or a button sideways, away from the edge
// of its dialog that it sits on. UI thread only.

#include "platform/win_types.h"

namespace qtcontrol {

// Widens or heightens `rect` (the control's place in its parent's client area) so that the
// control's text fits; false when it fits already or the control is not one that grows.
bool FitRectToText(HWND control, RECT& rect);

// The same for the control where it stands; true when it grew.
bool FitToText(HWND control);

}  // namespace qtcontrol
