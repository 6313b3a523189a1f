#pragma once

#include <vector>

// The width that makes the stretch column fill the client width beside the other columns, never
// below 0 (the other columns already wider than the control) and so never beyond the client width.
// A stretch column outside the list leaves every width alone: the result is then -1.
int StretchColumnWidth(const std::vector<int>& widths, int stretchColumn, int clientWidth);
