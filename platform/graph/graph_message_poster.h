#pragma once
// How the graph reaches a window from any thread: the window core installs its PostMessage here.
// Until one is installed, notifications posted to a window are dropped.

#include <functional>

#include "platform/win_types.h"

using GraphMessagePoster = std::function<bool(HWND window, UINT message, WPARAM wParam, LPARAM lParam)>;

// Replaces the poster; an empty one removes it. Any thread.
void SetGraphMessagePoster(GraphMessagePoster poster);
// False when no poster is installed or it fails. Any thread.
bool PostGraphMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
