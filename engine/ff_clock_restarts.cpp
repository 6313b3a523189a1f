/*
 * Keeps the largest shift asked for each restart; a later Meet never lowers it.
 */
#include "engine/ff_clock_restarts.h"

#include <algorithm>

void FfClockRestarts::Meet(std::size_t n, std::int64_t least) {
    if (n == 0) return;
    // Meet(3, 50) on an empty list gives restarts 1 and 2 50 as well.
    if (shifts_.size() < n) shifts_.resize(n, least);
    shifts_[n - 1] = std::max(shifts_[n - 1], least);
}

std::int64_t FfClockRestarts::Shift(std::size_t n) const {
    return n == 0 || n > shifts_.size() ? 0 : shifts_[n - 1];
}
