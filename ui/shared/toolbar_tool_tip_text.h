#pragma once
// The tooltip of a toolbar button: the string of the current resource module (else the
// program's) whose id is the button's command.

#include "platform/display/win_toolbar.h"

// Answers a TTN_GETDISPINFOW notification: copies the string, cut to 79 characters and at its
// first tab, into the notification's buffer and sets TTF_DI_SETITEM so the toolbar keeps it.
// False (not handled) when no string has that id or the notification is not a tooltip request.
// Main thread.
bool OnToolbarToolTipText(NMHDR* header);
