#pragma once

#include "platform/win_types.h"

// Whether a key message may become one of the track list's shortcuts (Delete, Ctrl+A). A key typed
// into a text field (an edit control, or an editable combo box and its edit field) belongs to that
// text: Delete there deletes characters, Ctrl+A selects the text, not tracks. Main thread only.
bool IsKeyForTrackList(HWND keyTarget);
