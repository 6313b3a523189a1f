#pragma once

#include <string>

// Reads a size or aspect ratio typed into the settings panel: "Auto" (exactly) gives 0 and 0;
// otherwise two whole numbers from 1 to 99999 joined by one non-digit word character or a colon,
// blanks allowed around them: "720 x 576", "720x576", "16:9". Only a complete pair counts: "192"
// or "7205576" (digits alone, as while typing) are not read as 1x2 or 72055x6. False leaves first
// and second unchanged.
bool ParseVideoSizeText(const std::wstring& text, int& first, int& second);
