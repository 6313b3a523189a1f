#pragma once
// The whole text of a window ("" for none).

#include "platform/win_types.h"

#include <string>

std::wstring WindowText(HWND window);
