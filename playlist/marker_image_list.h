#pragma once

#include "platform/win_types.h"

// The 16-pixel image list of a track list mark from its bitmap resource: the language's resources
// first, then the program's own. Null when neither has the bitmap or it has 4 bits a pixel or
// fewer. The caller destroys the list. Main thread only.
HIMAGELIST LoadMarkerImageList(int bitmapId);

// Makes the list the control's small image list. Takes it away again when the control still
// shows it, so the list can be destroyed; a null list does nothing.
void ShowMarkerImages(HWND listView, HIMAGELIST images);
void HideMarkerImages(HWND listView, HIMAGELIST images);
