#pragma once
// Routing of a WM_COMMAND that reaches the dispatch window or its hosted main dialog: one table
// holds every id the dispatch window handles, with its handler.

#include "platform/win_types.h"

class DispatchCommandTarget;

enum class CommandSource {
    DispatchWindow,  // the dispatch window's own messages
    HostedDialog,    // the main dialog's messages, seen before the dialog
};

// Runs the handler of the command in wParam and answers true, or answers false when the id is
// not the dispatch window's (the main dialog's own map, or default processing, takes it then).
// Track-list and playback commands run only for menu items and buttons (notification code 0),
// never for accelerators.
bool RouteDispatchCommand(DispatchCommandTarget& target, WPARAM wParam, CommandSource source);

// The same for the track-list and playback ids alone.
bool DispatchPlaylistCommand(DispatchCommandTarget& target, UINT id);
