/*
 * Works out how wide one column must be to fill what the others leave.
 */
#include "ui/track_list/column_stretch.h"

#include <algorithm>

int StretchColumnWidth(const std::vector<int>& widths, int stretchColumn, int clientWidth) {
    if (stretchColumn < 0 || stretchColumn >= static_cast<int>(widths.size())) return -1;
    // Client width 600 beside columns of 120 and 80 gives 400; client width 150 gives 0.
    long long others = 0;
    for (int i = 0; i < static_cast<int>(widths.size()); ++i)
        if (i != stretchColumn) others += std::max(widths[i], 0);
    return static_cast<int>(
        std::clamp<long long>(clientWidth - others, 0, std::max(clientWidth, 0)));
}
