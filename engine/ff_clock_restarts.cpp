#include "engine/ff_clock_restarts.h"

#include <algorithm>

std::int64_t FfClockRestarts::Meet(std::size_t n, std::int64_t least) {
    if (n == 0) return 0;
    if (shifts_.size() < n) shifts_.resize(n, least);
    std::int64_t& shift = shifts_[n - 1];
    shift = std::max(shift, least);
    return shift;
}

std::int64_t FfClockRestarts::Shift(std::size_t n) const {
    return n == 0 || n > shifts_.size() ? 0 : shifts_[n - 1];
}
