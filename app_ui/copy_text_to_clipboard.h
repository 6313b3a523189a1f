#pragma once
// Putting text on the desktop's clipboard. Main thread.

#include <string>

// False when the clipboard cannot be reached (no display).
bool CopyTextToClipboard(const std::wstring& text);
