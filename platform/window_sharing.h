#pragma once
// Reaching a window of another process of the same user: the owner shares a top-level window, and
// from then on FindWindowW in other processes finds it (after their own windows) and SendMessageW
// of WM_COPYDATA reaches it; any other message to such a window is refused. Windows that are not
// shared stay private to their process.
//
// Each sharing process listens on a local socket in the user's private folder of shared objects;
// only connections of the same user are served.

#include "platform/win_user.h"

// False when the window is not a top-level window of this process or the socket cannot be made.
BOOL ShareWindowWithOtherProcesses(HWND hwnd);
