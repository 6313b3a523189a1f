#pragma once
// Figures the benchmarks print: medians, and ratios of runs made in pairs so that a machine whose
// speed drifts (other work starting or ending) disturbs both sides of a pair alike.

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <vector>

namespace bench {

// The middle value; the mean of the two middle ones for an even count; 0 for none.
inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The median of a[i] / b[i] over the pairs.
inline double MedianRatio(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (b[i] > 0) ratios.push_back(a[i] / b[i]);
    return Median(ratios);
}

// CPU seconds the process has used so far, all threads. On a machine that other work keeps busy
// this varies far less than the wall time.
inline double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace bench
